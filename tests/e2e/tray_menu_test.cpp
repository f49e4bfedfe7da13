// Clicks on the real program's icon and its menu, as the shell and a user give them.
#include "program_fixture.h"

using namespace quorvex::winebed;

namespace {

const std::wstring kClosePrompt =
    L"Closing Quorvex Quick Launch will disable the shortcut for Quorvex (Ctrl-Shift-C).  "
    L"Are you sure you want to continue?";

// A started, connected copy whose icon the tray holds, with the menu hook in place.
struct Clicking {
    ProgramFixture f;
    MenuReader menus;
    ChildProcess* copy = nullptr;
    std::optional<TrayIcon> icon;
    std::optional<JournalEntry> attach;

    explicit Clicking(const std::vector<EnvironmentChange>& environment = {}) {
        copy = &f.Start({}, environment);
        icon = f.WaitForIcon(*copy);
        attach = f.CalendarJournal().WaitFor("Attach");
    }
    bool Ready() const { return icon.has_value() && attach.has_value(); }

    std::optional<PopupMenu> OpenMenu() {
        const std::size_t before = menus.MenuCount();
        if (!PostTrayCallbacks(*icon, {WM_RBUTTONDOWN, WM_RBUTTONUP})) return std::nullopt;
        auto menu = menus.WaitForMenu(before);
        if (!menu || !WaitForOpenMenu()) return std::nullopt;
        return menu;
    }
    bool Choose(std::size_t index) {
        const auto menu = OpenMenu();
        return menu && ChooseMenuItem(*menu, index) && WaitForNoOpenMenu();
    }
};

std::vector<std::string> ObjectsWith(const JournalReader& journal, std::string_view event) {
    std::vector<std::string> out;
    for (const JournalEntry& e : journal.Entries())
        if (e.event == event) out.push_back(e.obj);
    return out;
}

}  // namespace

QVX_TEST(right_button_release_opens_the_menu_with_its_four_items) {
    Clicking c;
    REQUIRE(c.Ready());
    REQUIRE(PostTrayCallback(*c.icon, WM_RBUTTONDOWN));
    CHECK(StillTrueAfter(kQuietPolls, [] { return FindOpenMenu() == nullptr; }));
    const std::size_t before = c.menus.MenuCount();
    REQUIRE(PostTrayCallback(*c.icon, WM_RBUTTONUP));
    const auto menu = c.menus.WaitForMenu(before);
    REQUIRE(menu.has_value());
    REQUIRE_EQ(menu->items.size(), std::size_t{4});
    const wchar_t* const captions[] = {L"Show Calendar\tCtrl-Shift-C", L"Options...", L"About Quorvex",
                                       L"Close Quorvex"};
    for (std::size_t i = 0; i < 4; ++i) {
        CHECK_EQ(menu->items[i].text, std::wstring(captions[i]));
        CHECK(!menu->items[i].IsSeparator());
        CHECK(!menu->items[i].IsDisabled());
        CHECK(!menu->items[i].IsChecked());
        CHECK(!menu->items[i].IsDefault());
    }
    // The hook reports the menu as it is filled, before its window shows: Escape needs the window.
    REQUIRE(WaitForOpenMenu());
    CHECK(DismissMenu());
    CHECK(WaitForNoOpenMenu());
    CHECK(Shows(c.f.CalendarJournal()).empty());
}

// A keyboard user's Enter or menu key on the selected icon arrives as the same right click, with
// the pointer anywhere. Wine's shell gives no icon rectangle (Shell_NotifyIconGetRect answers
// E_NOTIMPL), so the menu opens at the pointer; closed with Escape it gives the focus back to the
// notification area, and closed with a choice it does not.
QVX_TEST(a_keyboard_users_menu_opens_at_the_pointer_and_gives_the_focus_back) {
    Clicking c;
    REQUIRE(c.Ready());
    const POINT pointer{211, 157};
    REQUIRE(SetCursorPos(pointer.x, pointer.y));
    const std::size_t before = c.f.Tray().EventCount();
    REQUIRE(c.OpenMenu().has_value());
    RECT menu{};
    REQUIRE(GetWindowRect(FindOpenMenu(), &menu));
    CHECK_EQ(menu.left, pointer.x);
    CHECK_EQ(menu.top, pointer.y);
    REQUIRE(DismissMenu());
    REQUIRE(WaitForNoOpenMenu());
    const auto isFocus = [&](const TrayEvent& e) {
        return e.record.message == NIM_SETFOCUS && e.record.owner == c.icon->owner && e.record.id == c.icon->id;
    };
    const auto focus = c.f.Tray().WaitForEvent(isFocus, before);
    REQUIRE(focus.has_value());
    CHECK(focus->reply);
    CHECK_EQ(c.f.CountCalls(c.icon->owner, NIM_SETFOCUS), std::size_t{1});

    REQUIRE(c.Choose(0));
    REQUIRE(c.f.CalendarJournal().WaitFor("ShowCalendar").has_value());
    CHECK(StillTrueAfter(kQuietPolls, [&] { return c.f.CountCalls(c.icon->owner, NIM_SETFOCUS) == 1; }));
}

QVX_TEST(clicks_route_by_button) {
    struct Case {
        const char* name;
        std::initializer_list<UINT> messages;
        std::size_t requests;
    };
    const Case cases[] = {
        {"left click", {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
        {"left double click", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 2},
        {"middle button", {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}, 0},
    };
    for (const Case& k : cases) {
        Note(k.name);
        Clicking c;
        REQUIRE(c.Ready());
        REQUIRE(PostTrayCallbacks(*c.icon, k.messages));
        if (k.requests) CHECK(WaitUntil([&] { return Shows(c.f.CalendarJournal()).size() == k.requests; }));
        CHECK(StillTrueAfter(kQuietPolls, [&] { return Shows(c.f.CalendarJournal()).size() == k.requests; }));
        for (const JournalEntry& show : Shows(c.f.CalendarJournal()))
            CHECK(show.Is("ShowCalendar", {{"trigger", "1"}, {"flag", "-1"}}));
        CHECK(FindOpenMenu() == nullptr);
    }
}

QVX_TEST(show_sends_the_same_request_as_a_left_click) {
    Clicking c;
    REQUIRE(c.Ready());
    REQUIRE(c.Choose(0));
    REQUIRE(c.f.CalendarJournal().WaitFor("ShowCalendar").has_value());
    CHECK(StillTrueAfter(kQuietPolls, [&] { return Shows(c.f.CalendarJournal()).size() == 1; }));
    const auto shows = Shows(c.f.CalendarJournal());
    REQUIRE_EQ(shows.size(), std::size_t{1});
    CHECK(shows[0].Is("ShowCalendar", {{"trigger", "1"}, {"flag", "-1"}}));
    CHECK_EQ(shows[0].obj, c.attach->obj);
}

QVX_TEST(options_use_an_object_of_their_own_and_take_effect_at_once) {
    Clicking c(std::vector<EnvironmentChange>{{L"QVX_OPTIONS", L"OptionCtrlShiftC=False;OptionWindowsC=True"}});
    REQUIRE(c.Ready());
    CHECK_EQ(c.icon->tip, std::wstring(kTip));
    REQUIRE(c.Choose(1));
    const auto options = c.f.CalendarJournal().WaitFor("ShowOptions");
    REQUIRE(options.has_value());
    CHECK(options->obj != c.attach->obj);
    CHECK_EQ(options->pid, c.attach->pid);
    // The options object is released by the time the command ends.
    CHECK(c.f.CalendarJournal()
              .WaitFor([&](const JournalEntry& e) { return e.Is("ObjectReleased") && e.obj == options->obj; })
              .has_value());
    // The command has read the options again once the tip names the new shortcut. Until then the
    // listener may still be waiting in the release, where its ticks go on with the old switches.
    const std::wstring newTip = L"Quorvex Quick Launch and hotkey listener (Windows Key-C)";
    REQUIRE(c.f.Tray()
                .WaitForIcon([&](const TrayIcon& i) { return i.owner == c.icon->owner && i.tip == newTip; })
                .has_value());

    FrontWindow notepad(L"Untitled - Notepad");
    REQUIRE(notepad.BringToFront());
    // The "pressed since the last query" bit is shared by every program: a Windows key pressed in
    // an earlier test and queried by nobody since would pair with this C. Reading it clears it.
    GetAsyncKeyState(VK_LWIN);
    REQUIRE(HoldKeys(kCtrlShiftC, milliseconds{400}));
    CHECK(StillTrueAfter(kQuietPolls, [&] { return Shows(c.f.CalendarJournal()).empty(); }));
    REQUIRE(HoldKeys(kWinC, milliseconds{400}));
    const auto show = c.f.CalendarJournal().WaitFor("ShowCalendar");
    REQUIRE(show.has_value());
    CHECK(show->Is("ShowCalendar", {{"trigger", "0"}, {"flag", "-1"}}));
    CHECK_EQ(show->obj, c.attach->obj);

    // Tip, menu and Close prompt name the shortcut that now works.
    const auto icon = c.f.Tray().FindIcon(c.icon->owner, c.icon->id);
    REQUIRE(icon.has_value());
    CHECK_EQ(icon->tip, newTip);
    const auto menu = c.OpenMenu();
    REQUIRE(menu.has_value());
    CHECK_EQ(menu->items[0].text, std::wstring(L"Show Calendar\tWindows Key-C"));
    CHECK(DismissMenu());
    CHECK(WaitForNoOpenMenu());
    REQUIRE(c.Choose(3));
    const auto box = WaitForMessageBox(L"Quorvex");
    REQUIRE(box.has_value());
    CHECK_EQ(box->text, std::wstring(L"Closing Quorvex Quick Launch will disable the shortcut for Quorvex "
                                     L"(Windows Key-C).  Are you sure you want to continue?"));
    CHECK(PressDialogButton(box->window, IDCANCEL));
    CHECK(WaitForWindowGone(box->window));
}

QVX_TEST(about_shows_the_about_box_of_an_object_of_its_own) {
    Clicking c;
    REQUIRE(c.Ready());
    REQUIRE(c.Choose(2));
    const auto show = c.f.CalendarJournal().WaitFor("Show");
    REQUIRE(show.has_value());
    const auto about = c.f.CalendarJournal().WaitFor("AboutBox");
    REQUIRE(about.has_value());
    CHECK(about->obj != c.attach->obj);
    CHECK_EQ(about->Field("about"), std::optional<std::string>(show->obj));
    for (const std::string& obj : {about->obj, show->obj})
        CHECK(c.f.CalendarJournal()
                  .WaitFor([&](const JournalEntry& e) { return e.Is("ObjectReleased") && e.obj == obj; })
                  .has_value());
    CHECK(c.copy->IsRunning());
}

QVX_TEST(close_asks_first_and_keeps_running_on_cancel_or_escape) {
    Clicking c;
    REQUIRE(c.Ready());
    for (const bool escape : {false, true}) {
        REQUIRE(c.Choose(3));
        const auto box = WaitForMessageBox(L"Quorvex");
        REQUIRE(box.has_value());
        CHECK_EQ(box->pid, c.copy->Pid());
        CHECK_EQ(box->text, kClosePrompt);
        REQUIRE_EQ(box->buttons.size(), std::size_t{2});
        CHECK(box->Button(IDOK) != nullptr);
        CHECK(box->Button(IDCANCEL) != nullptr);
        CHECK(escape ? SendEscapeTo(box->window) : PressDialogButton(box->window, IDCANCEL));
        CHECK(WaitForWindowGone(box->window));
        CHECK(StillTrueAfter(kQuietPolls, [&] { return c.copy->IsRunning(); }));
        CHECK(c.f.Tray().FindIcon(c.icon->owner, c.icon->id).has_value());
    }
}

QVX_TEST(close_confirmed_removes_the_icon_and_ends_without_Detach) {
    Clicking c;
    REQUIRE(c.Ready());
    REQUIRE(c.Choose(3));
    const auto box = WaitForMessageBox(L"Quorvex");
    REQUIRE(box.has_value());
    REQUIRE(PressDialogButton(box->window, IDOK));
    REQUIRE(c.copy->WaitForExit());
    // Shell_NotifyIcon waits for the tray's answer, so a recorded delete came before the end.
    CHECK_EQ(c.f.CountCalls(c.icon->owner, NIM_DELETE), std::size_t{1});
    CHECK(!c.f.Tray().FindIcon(c.icon->owner, c.icon->id).has_value());
    CHECK_EQ(c.f.CalendarJournal().Count("Detach"), std::size_t{0});
}

QVX_TEST(a_click_after_the_calendar_left_reaches_a_new_server) {
    Clicking c;
    REQUIRE(c.Ready());
    REQUIRE(CloseSubstituteServers());
    REQUIRE(PostTrayCallbacks(*c.icon, {WM_LBUTTONDOWN, WM_LBUTTONUP}));
    const auto show = c.f.CalendarJournal().WaitFor("ShowCalendar");
    REQUIRE(show.has_value());
    CHECK(show->pid != c.attach->pid);
    CHECK(show->Is("ShowCalendar", {{"trigger", "1"}, {"flag", "-1"}}));
    CHECK_EQ(ObjectsWith(c.f.CalendarJournal(), "Attach").size(), std::size_t{2});
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

// The notification icon of the real program, as the shell receives it.
#include "program_fixture.h"

using namespace quorvex::winebed;

namespace {

std::vector<TrayEvent> EventsOf(const TrayRecorder& tray, std::uint32_t owner) {
    std::vector<TrayEvent> out;
    for (const TrayEvent& e : tray.Events())
        if (e.record.owner == owner) out.push_back(e);
    return out;
}

}  // namespace

QVX_TEST(start_up_adds_one_icon_with_message_picture_and_tip) {
    ProgramFixture f;
    ChildProcess& copy = f.Start();
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
    const auto events = EventsOf(f.Tray(), icon->owner);
    REQUIRE_EQ(events.size(), std::size_t{1});
    const NotifyRecord& add = events[0].record;
    CHECK_EQ(add.message, std::uint32_t{NIM_ADD});
    CHECK_EQ(add.flags, std::uint32_t{NIF_MESSAGE | NIF_ICON | NIF_TIP});
    CHECK_EQ(add.callbackMessage, std::uint32_t{WM_MOUSEMOVE});
    CHECK_EQ(add.id, std::uint32_t{46239});  // the first draw of the unseeded generator
    CHECK_EQ(add.tip, std::wstring(kTip));
    REQUIRE(add.icon.has_value());
    CHECK_EQ(add.icon->width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSMICON)));
    CHECK_EQ(add.icon->height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSMICON)));
    // The icon's window is the tray control, a child of the hidden main window.
    const auto main = f.WaitForMainWindow(copy, milliseconds{0});
    REQUIRE(main.has_value());
    CHECK(GetParent(icon->OwnerWindow()) == main->window);
}

QVX_TEST(tooltip_names_Windows_Key_C_when_Ctrl_Shift_C_is_off) {
    ProgramFixture f;
    REQUIRE(WriteCalendarOption(L"OptionCtrlShiftC", L"False"));
    ChildProcess& copy = f.Start();
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    CHECK_EQ(icon->tip, std::wstring(L"Quorvex Quick Launch and hotkey listener (Windows Key-C)"));
}

QVX_TEST(close_request_deletes_the_icon_it_added) {
    ProgramFixture f;
    ChildProcess& copy = f.Start();
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    CHECK(f.CloseCopy(copy));
    const auto events = EventsOf(f.Tray(), icon->owner);
    REQUIRE_EQ(events.size(), std::size_t{2});
    CHECK_EQ(events[1].record.message, std::uint32_t{NIM_DELETE});
    CHECK_EQ(events[1].record.id, icon->id);
    CHECK(events[1].reply);
    CHECK(f.Tray().Icons().empty());
}

QVX_TEST(task_bar_broadcasts_bring_back_the_one_icon_under_its_own_identity) {
    struct Case {
        const char* name;
        bool restarted;        // the task bar forgot its icons (else it still holds ours)
        int broadcasts;
        std::size_t calls;     // shell calls they bring
    };
    const Case cases[] = {
        {"restarted: one add", true, 1, 1},
        // Display scaling, remote sessions: each a refused add under the same identity, then a modify.
        {"50 broadcasts while it holds the icon", false, 50, 100},
    };
    for (const Case& c : cases) {
        Note(c.name);
        ProgramFixture f;
        ChildProcess& copy = f.Start();
        const auto icon = f.WaitForIcon(copy);
        REQUIRE(icon.has_value());
        const std::size_t before = f.Tray().EventCount();
        for (int i = 0; i < c.broadcasts; ++i) {
            if (c.restarted)
                f.Tray().RestartShell();
            else
                f.Tray().BroadcastTaskbarCreated();
        }
        REQUIRE(WaitUntil([&] { return f.Tray().EventCount() >= before + c.calls; }));
        CHECK(StillTrueAfter(kQuietPolls, [&] { return f.Tray().EventCount() == before + c.calls; }));
        // The identity that Close will delete, redrawn at the small-icon size.
        for (const TrayEvent& e : EventsOf(f.Tray(), icon->owner)) CHECK_EQ(e.record.id, icon->id);
        const auto icons = f.Tray().Icons();
        REQUIRE_EQ(icons.size(), std::size_t{1});
        CHECK_EQ(icons[0].tip, std::wstring(kTip));
        REQUIRE(icons[0].icon.has_value());
        CHECK_EQ(icons[0].icon->width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSMICON)));
        CHECK(f.CloseCopy(copy));
        CHECK(f.Tray().Icons().empty());
    }
}

QVX_TEST(an_add_refused_at_start_is_repeated_when_the_task_bar_appears) {
    ProgramFixture f;
    f.Tray().RefuseAdds(true);
    ChildProcess& copy = f.Start();
    REQUIRE(f.Tray().WaitForEvent([](const TrayEvent& e) { return e.record.message == NIM_ADD; }).has_value());
    CHECK(f.Tray().Icons().empty());
    f.Tray().RefuseAdds(false);
    f.Tray().RestartShell();
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    CHECK_EQ(icon->tip, std::wstring(kTip));
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

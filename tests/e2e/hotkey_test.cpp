// The polled shortcut and the day icon of the real program, with keys injected as a user
// types them.
#include "program_fixture.h"

#include <utility>
#include <vector>

using namespace quorvex::winebed;

namespace {

constexpr milliseconds kHold{400};  // several 110 ms ticks

// A started, connected copy with the given options, and a window of the given title in front.
struct HotKeyRun {
    ProgramFixture f;
    ChildProcess* copy = nullptr;

    explicit HotKeyRun(const wchar_t* ctrlShiftC = L"True", const wchar_t* windowsC = L"False") {
        WriteCalendarOption(L"OptionCtrlShiftC", ctrlShiftC);
        WriteCalendarOption(L"OptionWindowsC", windowsC);
        copy = &f.Start();
    }
    bool Ready() { return f.CalendarJournal().WaitFor("Attach").has_value(); }
    // No request arrives while a short wait passes.
    bool NoRequest() {
        return StillTrueAfter(kQuietPolls, [&] { return Shows(f.CalendarJournal()).empty(); });
    }
};

// The program's thread held still: no tick runs until it goes, so a key pressed and released
// meanwhile falls between two polls whatever the phase of the 110 ms timer.
class PollsHeldBack {
public:
    explicit PollsHeldBack(HWND mainWindow)
        : thread_(OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE,
                             GetWindowThreadProcessId(mainWindow, nullptr))) {
        if (!thread_ || SuspendThread(thread_.Get()) == static_cast<DWORD>(-1)) return;
        suspended_ = true;
        // SuspendThread only asks; reading the context waits until the thread has stopped.
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        stopped_ = GetThreadContext(thread_.Get(), &context) != FALSE;
    }
    ~PollsHeldBack() {
        if (suspended_) ResumeThread(thread_.Get());
    }
    PollsHeldBack(const PollsHeldBack&) = delete;
    PollsHeldBack& operator=(const PollsHeldBack&) = delete;
    bool Stopped() const { return stopped_; }

private:
    quorvex::win32::UniqueKernelHandle thread_;
    bool suspended_ = false;
    bool stopped_ = false;
};

// Keys held down until the scope ends, however the test leaves it.
class KeysHeld {
public:
    explicit KeysHeld(std::vector<WORD> keys) : keys_(std::move(keys)) { Repeat(); }
    ~KeysHeld() {
        for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) KeyUp(*key);
    }
    KeysHeld(const KeysHeld&) = delete;
    KeysHeld& operator=(const KeysHeld&) = delete;
    bool Pressed() const { return pressed_; }
    void Repeat() {
        for (WORD key : keys_) pressed_ = KeyDown(key) && pressed_;
    }

private:
    std::vector<WORD> keys_;
    bool pressed_ = true;
};

}  // namespace

QVX_TEST(ctrl_shift_c_over_an_ordinary_window_sends_one_request) {
    HotKeyRun run;
    REQUIRE(run.Ready());
    FrontWindow notepad(L"Untitled - Notepad");
    REQUIRE(notepad.BringToFront());
    REQUIRE(HoldKeys(kCtrlShiftC, kHold));
    REQUIRE(run.f.CalendarJournal().WaitFor("ShowCalendar").has_value());
    CHECK(StillTrueAfter(kQuietPolls, [&] { return Shows(run.f.CalendarJournal()).size() == 1; }));
    const auto shows = Shows(run.f.CalendarJournal());
    REQUIRE_EQ(shows.size(), std::size_t{1});
    CHECK(shows[0].Is("ShowCalendar", {{"trigger", "0"}, {"flag", "-1"}}));
}

QVX_TEST(a_tap_of_c_between_two_polls_while_ctrl_and_shift_are_held_sends_one_request) {
    HotKeyRun run;
    REQUIRE(run.Ready());
    FrontWindow notepad(L"Untitled - Notepad");
    REQUIRE(notepad.BringToFront());
    KeysHeld modifiers({VK_CONTROL, VK_SHIFT});
    REQUIRE(modifiers.Pressed());
    // Wine re-syncs its key state with X once the editor has the X focus, which forgets injected
    // keys: they repeat meanwhile, as held keys do.
    WaitUntil([&] { return modifiers.Repeat(), false; }, kHold, milliseconds{30});
    // Held without repeating through at least three polls (110 ms each), the modifiers have no
    // pressed-since bit left: only their down bit can meet C's. And alone they ask for nothing.
    CHECK(StillTrueAfter(milliseconds{400}, [&] { return Shows(run.f.CalendarJournal()).empty(); }));
    {
        PollsHeldBack held(MainWindowOf(*run.copy));
        REQUIRE(held.Stopped());
        REQUIRE((GetAsyncKeyState(VK_CONTROL) & GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0);  // still held
        // No poll sees C down: the next one finds it up, pressed since the last.
        KeysHeld c({'C'});
        REQUIRE(c.Pressed());
        Sleep(20);  // the tap itself
    }
    REQUIRE(run.f.CalendarJournal().WaitFor("ShowCalendar").has_value());
    CHECK(StillTrueAfter(milliseconds{1000}, [&] { return Shows(run.f.CalendarJournal()).size() == 1; }));
}

QVX_TEST(titles_of_excel_word_and_quorvex_hold_the_request_back) {
    struct Case {
        const wchar_t* title;
        std::size_t requests;
    };
    const Case cases[] = {{L"Book1 - Microsoft Excel", 0},
                          {L"report.doc - microsoft word", 0},
                          {L"QUORVEX something", 0},
                          {L"Microsoft  Word", 1}};
    for (const Case& c : cases) {
        HotKeyRun run;
        REQUIRE(run.Ready());
        FrontWindow front(c.title);
        REQUIRE(front.BringToFront());
        REQUIRE(HoldKeys(kCtrlShiftC, kHold));
        if (c.requests) CHECK(run.f.CalendarJournal().WaitFor("ShowCalendar").has_value());
        CHECK(StillTrueAfter(kQuietPolls, [&] { return Shows(run.f.CalendarJournal()).size() == c.requests; }));
        Note(c.title);
    }
}

QVX_TEST(held_keys_repeat_the_request_only_after_more_than_two_seconds) {
    HotKeyRun run;
    REQUIRE(run.Ready());
    FrontWindow notepad(L"Untitled - Notepad");
    REQUIRE(notepad.BringToFront());
    // The calendar takes the foreground when it shows itself, and its own title holds further
    // requests back: the user keeps returning to the editor while holding the keys.
    REQUIRE(HoldKeys(kCtrlShiftC, milliseconds{5000}, [&] { notepad.BringToFront(); }));
    REQUIRE(WaitUntil([&] { return Shows(run.f.CalendarJournal()).size() >= 2; }));
    const auto shows = Shows(run.f.CalendarJournal());
    REQUIRE(shows.size() >= 2);
    CHECK(shows.size() <= 3);
    for (std::size_t i = 1; i < shows.size(); ++i) CHECK(shows[i].t - shows[i - 1].t > 2000);
}

// Each pair of the two options: the shortcuts it turns off do nothing, then the one it turns on
// sends one request. That one comes last: the calendar takes the foreground when it shows
// itself, and its title would hold back whatever followed.
QVX_TEST(each_pair_of_options_turns_on_its_shortcuts_and_no_other, 4) {
    struct Case {
        const wchar_t* ctrlShiftC;
        const wchar_t* windowsC;
        std::vector<const std::vector<WORD>*> silent;
        const std::vector<WORD>* answers;  // none: no shortcut at all
    };
    const Case cases[] = {
        {L"False", L"True", {&kCtrlShiftC}, &kWinC},
        {L"False", L"False", {&kCtrlShiftC, &kWinC}, nullptr},
        {L"True", L"False", {&kWinC}, &kCtrlShiftC},
        {L"True", L"True", {}, &kWinC},
    };
    for (const Case& c : Share(cases)) {
        Note(std::wstring(L"OptionCtrlShiftC=") + c.ctrlShiftC + L" OptionWindowsC=" + c.windowsC);
        HotKeyRun run(c.ctrlShiftC, c.windowsC);
        REQUIRE(run.Ready());
        FrontWindow notepad(L"Untitled - Notepad");
        REQUIRE(notepad.BringToFront());
        for (const std::vector<WORD>* keys : c.silent) {
            REQUIRE(HoldKeys(*keys, kHold));
            CHECK(run.NoRequest());
        }
        if (!c.answers) continue;
        REQUIRE(HoldKeys(*c.answers, kHold));
        REQUIRE(run.f.CalendarJournal().WaitFor("ShowCalendar").has_value());
        CHECK(StillTrueAfter(kQuietPolls, [&] { return Shows(run.f.CalendarJournal()).size() == 1; }));
    }
}

QVX_TEST(a_request_after_the_calendar_left_reaches_a_new_server) {
    HotKeyRun run;
    REQUIRE(run.Ready());
    const auto first = run.f.CalendarJournal().WaitFor("ServerStart");
    REQUIRE(first.has_value());
    REQUIRE(CloseSubstituteServers());
    FrontWindow notepad(L"Untitled - Notepad");
    REQUIRE(notepad.BringToFront());
    REQUIRE(HoldKeys(kCtrlShiftC, kHold));
    const auto show = run.f.CalendarJournal().WaitFor("ShowCalendar");
    REQUIRE(show.has_value());
    CHECK(show->pid != first->pid);
    CHECK(show->Is("ShowCalendar", {{"trigger", "0"}, {"flag", "-1"}}));
}

QVX_TEST(the_icon_shows_the_day_icon_file_of_today) {
    ProgramFixture f;
    ChildProcess& copy = f.Start();
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    REQUIRE(icon->icon.has_value());

    CHECK(ImageIsFile(*icon->icon, ShippedIconFile(Today())));
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

// A hostile desktop: a task bar that comes late, copies started in crowds, a session that ends,
// a clock that jumps, and odd command lines.
#include "hostile.h"

using namespace quorvex::winebed;

// The shell --------------------------------------------------------------------------------

QVX_TEST(a_task_bar_that_appears_after_the_start_gets_the_one_icon) {
    CloseSubstituteServers();
    const JournalReader journal(NewJournalPath(L"late_taskbar"));
    ChildProcess copy = ChildProcess::Launch(ProgramFixture::ProgramPath(), {}, {{L"QVX_JOURNAL", journal.Path()}});
    REQUIRE(journal.WaitFor("Attach").has_value());
    {
        TrayRecorder tray;
        tray.RestartShell();
        const auto icon = tray.WaitForIcon([&](const TrayIcon& i) { return OwnedBy(i.OwnerWindow(), copy.Pid()); });
        REQUIRE(icon.has_value());
        CHECK_EQ(icon->tip, std::wstring(kTip));
        CHECK(icon->icon.has_value());
        CHECK(StillTrueAfter(kQuietPolls, [&] { return tray.Icons().size() == 1; }));
        REQUIRE(PostClose(MainWindowOf(copy)));
        CHECK(copy.WaitForExit());
        CHECK(tray.Icons().empty());
    }
    CloseSubstituteServers();
}

// Instances ---------------------------------------------------------------------------------

QVX_TEST(thirty_pairs_started_together_leave_one_copy_with_one_icon, 3) {
    ProgramFixture f;
    for ([[maybe_unused]] int pair : Share(30)) {
        ChildProcess& a = f.Start({L"/q"});
        ChildProcess& b = f.Start({L"/q"});
        REQUIRE(WaitUntil([&] { return !a.IsRunning() || !b.IsRunning(); }));
        ChildProcess& survivor = a.IsRunning() ? a : b;
        REQUIRE(f.WaitForIcon(survivor).has_value());
        CHECK(StillTrueAfter(kQuietPolls, [&] { return survivor.IsRunning() && f.Tray().Icons().size() == 1; }));
        CHECK(a.IsRunning() != b.IsRunning());
        CHECK(f.CloseCopy(survivor));
        CHECK(f.Tray().Icons().empty());
    }
}

QVX_TEST(ten_copies_with_C_at_once_and_the_tray_setting_off_leave_none_running) {
    ProgramFixture f;
    REQUIRE(WriteCalendarOption(L"CheckShowInSystemTray", L"0"));
    ChildProcess& running = f.Start();
    REQUIRE(f.WaitForIcon(running).has_value());
    std::vector<ChildProcess*> closers;
    for (int i = 0; i < 10; ++i) closers.push_back(&f.Start({L"/c"}));
    for (ChildProcess* closer : closers) CHECK(closer->WaitForExit());
    CHECK(running.WaitForExit());
    CHECK(f.Tray().Icons().empty());
    CHECK(!FindMessageBox(kNoticeCaption).has_value());
}

QVX_TEST(WM_CLOSE_during_the_cold_start_of_the_calendar_ends_the_copy_after_it) {
    ProgramFixture f;
    // The server's creation is slow enough to close the copy in the middle of it.
    ChildProcess& copy = f.Start({}, {{L"QVX_HANG", L"CreateInstance=2000"}});
    REQUIRE(f.CalendarJournal().WaitFor("ServerStart").has_value());
    REQUIRE(PostClose(MainWindowOf(copy)));
    CHECK(copy.WaitForExit());
    CHECK(f.Tray().Icons().empty());
    // The connection it got was let go: the server leaves by itself.
    CHECK(WaitUntil([] { return FindSubstituteServers().empty(); }));
    CHECK_EQ(f.CalendarJournal().Count("Detach"), std::size_t{0});
}

QVX_TEST(the_notice_of_a_second_copy_closed_by_WM_CLOSE_ends_only_that_copy) {
    ProgramFixture f;
    auto [first, second, box] = f.StartSecondCopy();
    REQUIRE(box.has_value());
    REQUIRE(PostClose(box->window));
    CHECK(second.WaitForExit());
    CHECK(StillTrueAfter(kQuietPolls, [&] { return first.IsRunning() && f.Tray().Icons().size() == 1; }));
}

// The session -------------------------------------------------------------------------------

QVX_TEST(end_of_session_is_not_blocked_and_leaves_no_icon) {
    struct Case {
        WPARAM ending;
        bool iconStays;
    };
    for (const Case c : {Case{FALSE, true}, Case{TRUE, false}}) {
        Note(c.ending ? "session ends" : "log-off cancelled");
        ProgramFixture f;
        ChildProcess& copy = f.Start();
        REQUIRE(f.WaitForIcon(copy).has_value());
        REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
        const HWND main = MainWindowOf(copy);
        DWORD_PTR answer = 0;
        REQUIRE(SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer));
        CHECK(answer != 0);
        REQUIRE(SendMessageTimeoutW(main, WM_ENDSESSION, c.ending, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer));
        // Windows may end the process as soon as WM_ENDSESSION returns: the icon must be gone by then.
        CHECK_EQ(!f.Tray().Icons().empty(), c.iconStays);
        if (c.iconStays) CHECK(KeysReachCalendar(f, kCtrlShiftC, true));
        else CHECK(copy.WaitForExit());
    }
}

// Command lines -------------------------------------------------------------------------------

QVX_TEST(odd_command_lines_find_the_C_switch_only_where_a_C_is, 2) {
    struct Case {
        const char* name;
        std::wstring args;
        bool stays;
    };
    const Case cases[] = {
        {"30,000 characters without C", std::wstring(30000, L'x'), true},
        {"30,000 characters ending in c", std::wstring(29999, L'x') + L'c', false},
        {"non-ASCII letters", L"\x00E7\x00C7\x0109 \xFF43 \x00DF", true},
        {"only blanks", L"   \t  ", true},
        {"embedded quotes around /c", L"\"/c\"", false},
        {"embedded quotes without C", L"a\"b\" \"q", true},
    };
    for (const Case& c : Share(cases)) {
        Note(c.name);
        ProgramFixture f;
        REQUIRE(WriteCalendarOption(L"CheckShowInSystemTray", L"0"));
        ChildProcess& copy = f.Start({c.args});
        if (c.stays) {
            const auto icon = f.WaitForIcon(copy);
            REQUIRE(icon.has_value());
            CHECK_EQ(icon->tip, std::wstring(kTip));
            CHECK(f.CloseCopy(copy));
        } else {
            CHECK(copy.WaitForExit());
            CHECK(f.Tray().Icons().empty());
        }
    }
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

// Start-up and instance control of the real program, observed from outside.
#include "program_fixture.h"

using namespace quorvex::winebed;

QVX_TEST(full_start_makes_a_hidden_disabled_tool_window_and_attaches_once) {
    ProgramFixture f;
    ChildProcess& copy = f.Start();
    const auto main = f.WaitForMainWindow(copy);
    REQUIRE(main.has_value());
    CHECK(!main->visible);
    CHECK(!main->enabled);
    CHECK((main->exStyle & WS_EX_TOOLWINDOW) != 0);
    CHECK((main->exStyle & WS_EX_APPWINDOW) == 0);
    CHECK((main->style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CAPTION)) == 0);
    CHECK(main->owner == nullptr);

    REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    CHECK_EQ(icon->tip, std::wstring(kTip));
    // The poll timer's connect attempts find the connection held and call nothing.
    CHECK(StillTrueAfter(kQuietRetry, [&] { return f.CalendarJournal().Count("Attach") == 1; }));
    CHECK_EQ(f.CalendarJournal().Count("ServerStart"), std::size_t{1});
    CHECK(copy.IsRunning());
}

QVX_TEST(second_copy_shows_the_notice_and_exits_after_OK) {
    ProgramFixture f;
    auto [first, second, box] = f.StartSecondCopy();
    REQUIRE(box.has_value());
    CHECK_EQ(box->pid, second.Pid());
    CHECK_EQ(box->text, std::wstring(kNoticeText));
    REQUIRE_EQ(box->buttons.size(), std::size_t{1});
    CHECK_EQ(box->buttons[0].id, IDOK);
    CHECK(PressDialogButton(box->window, IDOK));
    CHECK(second.WaitForExit());
    CHECK(first.IsRunning());
    CHECK(f.WaitForMainWindow(first, milliseconds{0}).has_value());
}

QVX_TEST(second_copy_with_Q_exits_silently) {
    ProgramFixture f;
    ChildProcess& first = f.Start();
    REQUIRE(f.WaitForIcon(first).has_value());
    ChildProcess& second = f.Start({L"/q"});
    CHECK(second.WaitForExit());
    CHECK(!FindMessageBox(kNoticeCaption).has_value());
    CHECK(first.IsRunning());
}

QVX_TEST(C_switch_with_the_tray_setting_off_closes_the_running_copy_every_time, 2) {
    ProgramFixture f;
    REQUIRE(WriteCalendarOption(L"CheckShowInSystemTray", L"0"));
    for ([[maybe_unused]] int round : Share(10)) {
        ChildProcess& running = f.Start();
        REQUIRE(f.WaitForMainWindow(running).has_value());
        ChildProcess& closer = f.Start({L"/c"});
        CHECK(closer.WaitForExit());
        CHECK(running.WaitForExit());
        CHECK(!FindMessageBox(kNoticeCaption).has_value());
    }
    CHECK_EQ(f.CalendarJournal().Count("Detach"), std::size_t{0});
}

QVX_TEST(C_switch_alone_with_the_tray_setting_off_exits_without_an_icon) {
    ProgramFixture f;
    REQUIRE(WriteCalendarOption(L"CheckShowInSystemTray", L"2"));
    ChildProcess& closer = f.Start({L"c"});
    CHECK(closer.WaitForExit());
    // The control's teardown still sends its delete, for an icon the shell never had.
    for (const TrayEvent& e : f.Tray().Events()) {
        CHECK_EQ(e.record.message, std::uint32_t{NIM_DELETE});
        CHECK(!e.reply);
    }
    CHECK(!FindMessageBox(kNoticeCaption).has_value());
}

QVX_TEST(WM_CLOSE_removes_the_icon_and_ends_without_Detach) {
    ProgramFixture f;
    ChildProcess& copy = f.Start();
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
    CHECK(f.CloseCopy(copy));
    CHECK_EQ(f.CountCalls(icon->owner, NIM_DELETE), std::size_t{1});
    CHECK_EQ(f.CalendarJournal().Count("Detach"), std::size_t{0});
}

QVX_TEST(a_running_server_is_used_and_no_second_one_starts) {
    ProgramFixture f;
    ServerStartedByHand server(f.CalendarJournal().Path());
    const auto running = f.CalendarJournal().WaitFor("RunningObject");
    REQUIRE(running.has_value());
    ChildProcess& copy = f.Start();
    const auto attach = f.CalendarJournal().WaitFor("Attach");
    REQUIRE(attach.has_value());
    CHECK_EQ(attach->pid, running->pid);
    CHECK_EQ(attach->obj, running->obj);
    CHECK_EQ(f.CalendarJournal().Count("ServerStart"), std::size_t{1});
    CHECK_EQ(f.CalendarJournal().Count("ObjectCreated"), std::size_t{1});
    CHECK(f.CloseCopy(copy));
    CHECK(CloseSubstituteServers());
    CHECK(server.Process().WaitForExit());
}

QVX_TEST(a_calendar_started_by_the_user_serves_every_later_start_of_the_listener) {
    ProgramFixture f;
    // The user's calendar application stays up across listener restarts. Under Wine its
    // running-object lookup soon answers success without an object; every start must still
    // connect (by creating an instance), answer the hotkey and close cleanly.
    ServerStartedByHand server(f.CalendarJournal().Path());
    REQUIRE(f.CalendarJournal().WaitFor("RunningObject").has_value());
    FrontWindow notepad(L"Untitled - Notepad");
    for (std::size_t round = 1; round <= 6; ++round) {
        ChildProcess& copy = f.Start();
        REQUIRE(WaitUntil([&] { return f.CalendarJournal().Count("Attach") == round; }));
        REQUIRE(notepad.BringToFront());
        REQUIRE(HoldKeys(kCtrlShiftC, milliseconds{400}));
        CHECK(WaitUntil([&] { return Shows(f.CalendarJournal()).size() == round; }));
        CHECK(f.CloseCopy(copy));
        CHECK_EQ(copy.ExitCode(), std::optional<DWORD>(0));
        CHECK_EQ(f.CalendarJournal().Count("Attach"), round);
    }
    CHECK_EQ(f.CalendarJournal().Count("ServerStart"), std::size_t{1});
    CHECK(CloseSubstituteServers());
    CHECK(server.Process().WaitForExit());
}

QVX_TEST(a_calendar_that_answers_success_without_an_object_counts_as_not_connected) {
    ProgramFixture f;
    ChildProcess& copy = f.Start({}, {{L"QVX_FAIL", L"CreateInstance=0"}});
    REQUIRE(f.WaitForIcon(copy).has_value());
    // Not connected: the tick tries again after 2 seconds, and nothing calls through nothing.
    CHECK(WaitUntil([&] { return f.CalendarJournal().Count("CreateInstance") >= 2; }));
    FrontWindow notepad(L"Untitled - Notepad");
    REQUIRE(notepad.BringToFront());
    REQUIRE(HoldKeys(kCtrlShiftC, milliseconds{400}));
    CHECK(StillTrueAfter(kQuietPolls, [&] { return copy.IsRunning(); }));
    CHECK_EQ(f.CalendarJournal().Count("Attach"), std::size_t{0});
    CHECK(f.CloseCopy(copy));
    CHECK_EQ(copy.ExitCode(), std::optional<DWORD>(0));
}

QVX_TEST(without_a_registered_calendar_start_up_completes_silently) {
    ProgramFixture f;
    const std::wstring server = PathFromEnvironment(L"QVX_SUBSTITUTE_EXE");
    struct Reregister {
        std::wstring exe;
        ~Reregister() { ChildProcess::Launch(exe, {L"/RegServer"}).WaitForExit(); }
    } reregister{server};
    auto unregister = ChildProcess::Launch(server, {L"/UnregServer"});
    REQUIRE(unregister.WaitForExit());
    REQUIRE_EQ(unregister.ExitCode(), std::optional<DWORD>(0));

    ChildProcess& copy = f.Start();
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    CHECK_EQ(icon->tip, std::wstring(kTip));
    CHECK(StillTrueAfter(kQuietRetry, [&] { return ListDialogs(copy.Pid()).empty() && copy.IsRunning(); }));
    CHECK_EQ(f.CalendarJournal().Count("ServerStart"), std::size_t{0});
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

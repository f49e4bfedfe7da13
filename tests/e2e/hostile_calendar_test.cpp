// A hostile calendar application: missing, refusing, hanging, leaving in the middle of a call,
// killed. The listener never crashes or freezes, and works again once the calendar does.
#include "hostile.h"

#include <filesystem>

using namespace quorvex::winebed;

namespace {

enum class Action { None, HotKey, Options, About };

// Makes the calendar do what the listener asks of `method`.
void Provoke(ProgramFixture& f, const TrayIcon& icon, Action action) {
    // Keys and clicks wait until start-up is over: it ends with the connection.
    if (action != Action::None) REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
    switch (action) {
        case Action::None: break;
        case Action::HotKey: KeysReachCalendar(f, kCtrlShiftC, true); break;
        case Action::Options: CHECK(ChooseFromMenu(icon, 1)); break;
        case Action::About: CHECK(ChooseFromMenu(icon, 2)); break;
    }
}

struct MethodCase {
    const char* method;  // as the journal names it
    const char* switchName;
    Action action;
};

const MethodCase kMethods[] = {
    {"CreateInstance", "CreateInstance", Action::None}, {"Attach", "Attach", Action::None},
    {"ShowCalendar", "ShowCalendar", Action::HotKey},   {"ShowOptions", "ShowOptions", Action::Options},
    {"AboutBox", "AboutBox", Action::About},            {"Show", "Show", Action::About},
};

std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

}  // namespace

QVX_TEST(every_call_refused_is_skipped_and_the_listener_keeps_working, 2) {
    for (const MethodCase& c : Share(kMethods)) {
        Note(c.method);
        ProgramFixture f;
        ChildProcess& copy = f.Start({}, {{L"QVX_FAIL", Wide(c.switchName) + L"=0x80004005"}});
        const auto icon = f.WaitForIcon(copy);
        REQUIRE(icon.has_value());
        Provoke(f, *icon, c.action);
        REQUIRE(f.CalendarJournal().WaitFor(c.method).has_value());
        if (std::string_view(c.method) == "CreateInstance") {
            // Never connected: tried again every 2 seconds, silently.
            CHECK(WaitUntil([&] { return f.CalendarJournal().Count("CreateInstance") >= 2; }));
        } else if (std::string_view(c.method) == "ShowCalendar") {
            // A refused request is not repeated.
            CHECK(StillTrueAfter(kQuietPolls, [&] { return Shows(f.CalendarJournal()).size() == 1; }));
        } else {
            CHECK(MenuShowWorks(f, *icon));
        }
        CHECK(ListDialogs(copy.Pid()).empty());
        CHECK(f.CloseCopy(copy));
        CHECK(f.Tray().Icons().empty());
    }
}

QVX_TEST(an_about_box_that_is_no_object_is_not_called) {
    ProgramFixture f;
    ChildProcess& copy = f.Start({}, {{L"QVX_FAIL", L"AboutBox=0"}});
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    REQUIRE(ChooseFromMenu(*icon, 2));
    REQUIRE(f.CalendarJournal().WaitFor("AboutBox").has_value());
    CHECK(MenuShowWorks(f, *icon));
    CHECK_EQ(f.CalendarJournal().Count("Show"), std::size_t{0});
    CHECK(f.CloseCopy(copy));
}

QVX_TEST(a_hang_in_any_call_holds_the_listener_for_the_hang_and_no_longer, 2) {
    constexpr std::uint64_t kHangMs = 3000;
    for (const MethodCase& c : Share(kMethods)) {
        Note(c.method);
        ProgramFixture f;
        ChildProcess& copy = f.Start({}, {{L"QVX_HANG", Wide(c.switchName) + L"=" + std::to_wstring(kHangMs)}});
        const auto icon = f.WaitForIcon(copy);
        REQUIRE(icon.has_value());
        Provoke(f, *icon, c.action);
        // A creation is journaled only when it fails: its hang starts with the server.
        const auto call = f.CalendarJournal().WaitFor(std::string_view(c.method) == "CreateInstance" ? "ServerStart" : c.method);
        REQUIRE(call.has_value());
        const std::size_t requests = Shows(f.CalendarJournal()).size();
        // Keys pressed and let go while the listener waits give no late burst of requests.
        HoldKeys(kCtrlShiftC, milliseconds{500});
        REQUIRE(GetTickCount64() < call->t + kHangMs);
        WaitUntil([&] { return GetTickCount64() > call->t + kHangMs; }, milliseconds{kHangMs + 1000});
        // A creation's hang starts only when the started server gets the call, later than its
        // ServerStart (seconds later under emulation): the listener is back once it attaches.
        if (std::string_view(c.method) == "CreateInstance") REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
        CHECK(StillTrueAfter(kQuietPolls, [&] { return Shows(f.CalendarJournal()).size() == requests; }));
        // And afterwards it is the listener it was.
        if (c.action != Action::HotKey) CHECK(KeysReachCalendar(f, kCtrlShiftC, true));
        CHECK(f.CloseCopy(copy));
        CHECK(f.Tray().Icons().empty());
    }
}

QVX_TEST(a_click_during_the_calendars_cold_start_starts_no_second_connection) {
    constexpr std::uint64_t kHangMs = 3000;
    ProgramFixture f;
    ChildProcess& copy = f.Start({}, {{L"QVX_HANG", L"CreateInstance=" + std::to_wstring(kHangMs)}});
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    // Start-up's creation hangs from the server's start.
    const auto start = f.CalendarJournal().WaitFor("ServerStart");
    REQUIRE(start.has_value());
    // Sent, as the task bar sends it, the click is handled inside the wait.
    REQUIRE(SendTrayCallbacks(*icon, {WM_LBUTTONDOWN, WM_LBUTTONUP}));
    REQUIRE(GetTickCount64() < start->t + kHangMs);
    const auto attach = f.CalendarJournal().WaitFor("Attach");
    REQUIRE(attach.has_value());
    const auto connectionReleased = [&] {
        for (const JournalEntry& e : f.CalendarJournal().Entries())
            if (e.event == "ObjectReleased" && e.obj == attach->obj) return true;
        return false;
    };
    // A second connection would hang once more and attach at once; past that, and past the poll
    // timer's 2-second connect attempt, nothing more may come. The click itself asked for nothing.
    WaitUntil([&] { return GetTickCount64() > start->t + 2 * kHangMs; }, milliseconds{3 * kHangMs});
    CHECK(StillTrueAfter(milliseconds{2500}, [&] {
        return f.CalendarJournal().Count("Attach") == 1 && Shows(f.CalendarJournal()).empty() && !connectionReleased();
    }));
    // Afterwards the icon works as ever, on the one connection.
    CHECK(MenuShowWorks(f, *icon));
    CHECK(Shows(f.CalendarJournal()).back().obj == attach->obj);
    CHECK(f.CloseCopy(copy));
    CHECK_EQ(f.CalendarJournal().Count("Attach"), std::size_t{1});
}

QVX_TEST(WM_CLOSE_in_a_hung_request_ends_the_listener_once_the_hang_is_over) {
    ProgramFixture f;
    ChildProcess& copy = f.Start({}, {{L"QVX_HANG", L"ShowCalendar=3000"}});
    REQUIRE(f.WaitForIcon(copy).has_value());
    REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
    KeysReachCalendar(f, kCtrlShiftC, true);
    REQUIRE(f.CalendarJournal().WaitFor("ShowCalendar").has_value());
    REQUIRE(PostClose(MainWindowOf(copy)));
    CHECK(copy.WaitForExit(milliseconds{10000}));
    CHECK(f.Tray().Icons().empty());
    CHECK_EQ(Shows(f.CalendarJournal()).size(), std::size_t{1});
}

QVX_TEST(the_end_of_the_session_inside_a_request_to_a_calendar_that_quits_starts_no_new_one) {
    ProgramFixture f;
    // The user's calendar hangs in the request, then quits without answering: the listener
    // would replace it for the request, but the session ended meanwhile.
    ChildProcess users = StartUsersCalendar(f, {{L"QVX_HANG", L"ShowCalendar=2000"}, {L"QVX_LEAVE", L"ShowCalendar"}});
    REQUIRE(f.CalendarJournal().WaitFor("RunningObject").has_value());
    ChildProcess& copy = f.Start();
    REQUIRE(f.WaitForIcon(copy).has_value());
    REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
    KeysReachCalendar(f, kCtrlShiftC, true);
    REQUIRE(f.CalendarJournal().WaitFor("ShowCalendar").has_value());
    // Sent, as Windows sends it: handled inside the waiting call.
    DWORD_PTR answer = 0;
    REQUIRE(SendMessageTimeoutW(MainWindowOf(copy), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000,
                                &answer));
    CHECK(f.Tray().Icons().empty());
    CHECK(copy.WaitForExit());
    CHECK_EQ(copy.ExitCode(), std::optional<DWORD>{0});
    CHECK(users.WaitForExit());
    // No server started for a listener whose session ended, nothing attached or asked after it.
    const auto startedByCom = [&] {
        for (const JournalEntry& e : f.CalendarJournal().Entries())
            if (e.Is("ServerStart", {{"mode", "embedding"}})) return true;
        return false;
    };
    CHECK(StillTrueAfter(kQuietRetry, [&] { return !startedByCom(); }));
    CHECK_EQ(f.CalendarJournal().Count("Attach"), std::size_t{1});
    CHECK_EQ(Shows(f.CalendarJournal()).size(), std::size_t{1});
    CHECK_EQ(f.CalendarJournal().Count("Detach"), std::size_t{0});
}

QVX_TEST(a_calendar_that_quits_in_the_middle_of_a_request_is_replaced_for_it) {
    ProgramFixture f;
    // The user's calendar, which quits while it is being asked to show itself.
    ChildProcess users = StartUsersCalendar(f, {{L"QVX_LEAVE", L"ShowCalendar"}});
    REQUIRE(f.CalendarJournal().WaitFor("RunningObject").has_value());
    ChildProcess& copy = f.Start();
    const auto attach = f.CalendarJournal().WaitFor("Attach");
    REQUIRE(attach.has_value());
    CHECK_EQ(attach->pid, users.Pid());
    REQUIRE(KeysReachCalendar(f, kCtrlShiftC, true));
    CHECK(users.WaitForExit());
    // The request is repeated once, to a calendar started for it.
    CHECK(WaitUntil([&] { return Shows(f.CalendarJournal()).size() == 2; }));
    const auto shows = Shows(f.CalendarJournal());
    CHECK(shows.back().pid != users.Pid());
    CHECK(f.CloseCopy(copy));
}

QVX_TEST(a_calendar_registered_without_its_program_is_used_once_it_is_back) {
    ProgramFixture f;
    const std::filesystem::path server(PathFromEnvironment(L"QVX_SUBSTITUTE_EXE"));
    const std::filesystem::path gone = std::filesystem::temp_directory_path() / L"qvx_gone" / server.filename();
    struct Reregister {
        std::wstring exe;
        ~Reregister() { ChildProcess::Launch(exe, {L"/RegServer"}).WaitForExit(); }
    } reregister{server.wstring()};
    std::error_code ignored;
    std::filesystem::create_directories(gone.parent_path());
    std::filesystem::copy_file(server, gone, std::filesystem::copy_options::overwrite_existing);
    REQUIRE(ChildProcess::Launch(gone.wstring(), {L"/RegServer"}).WaitForExit());
    std::filesystem::remove_all(gone.parent_path(), ignored);
    REQUIRE(!std::filesystem::exists(gone));

    ChildProcess& copy = f.Start();
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    CHECK(!KeysReachCalendar(f, kCtrlShiftC, false));
    CHECK(ListDialogs(copy.Pid()).empty());
    // Registered again: the next connect attempt of the poll timer finds it.
    REQUIRE(ChildProcess::Launch(server.wstring(), {L"/RegServer"}).WaitForExit());
    REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
    CHECK(KeysReachCalendar(f, kCtrlShiftC, true));
    CHECK(f.CloseCopy(copy));
}


int main(int argc, char** argv) { return RunTests(argc, argv); }

// The calendar application killed while the listener holds it. Registered to run with a fresh
// wineserver afterwards: Wine keeps the killed server's class registered for the prefix's life.
#include "hostile.h"

using namespace quorvex::winebed;

// Under Wine a killed server leaves its class registered: COM cannot start another one while
// the prefix lives, but a calendar the user starts is found. What must hold: the listener
// neither crashes nor freezes, and it uses the calendar the user starts again.
QVX_TEST(a_calendar_killed_while_connected_leaves_a_listener_that_still_answers) {
    ProgramFixture f;
    ChildProcess users = StartUsersCalendar(f);
    REQUIRE(f.CalendarJournal().WaitFor("RunningObject").has_value());
    ChildProcess& copy = f.Start();
    const auto icon = f.WaitForIcon(copy);
    REQUIRE(icon.has_value());
    REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
    REQUIRE(users.Terminate());
    // The request goes nowhere, quickly; the menu still opens and answers.
    CHECK(!KeysReachCalendar(f, kCtrlShiftC, false));
    CHECK(ChooseFromMenu(*icon, 1));
    CHECK(copy.IsRunning());
    // The user starts the calendar again: the next request reaches it.
    ChildProcess again = StartUsersCalendar(f);
    REQUIRE(WaitUntil([&] { return f.CalendarJournal().Count("RunningObject") == 2; }));
    // From the menu: the shortcut may still be inside its 2 seconds since the last press.
    CHECK(MenuShowWorks(f, *icon));
    const auto shows = Shows(f.CalendarJournal());
    if (!shows.empty()) CHECK_EQ(shows.back().pid, again.Pid());
    CHECK(f.CloseCopy(copy));
    CHECK(f.Tray().Icons().empty());
    CHECK(CloseSubstituteServers());
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

// The program's final teardown, observed from outside: it runs whenever the message loop ends.
#include "program_fixture.h"

using namespace quorvex::winebed;

// Every ordinary end lets go of the calendar without Detach before the loop ends (the tray
// control's teardown); a quit message from outside ends the loop with the connection still held,
// and the final teardown detaches it then.
QVX_TEST(a_quit_message_from_outside_ends_the_program_with_one_Detach) {
    ProgramFixture f;
    ChildProcess& copy = f.Start();
    REQUIRE(f.WaitForIcon(copy).has_value());
    REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
    const HWND main = MainWindowOf(copy);
    REQUIRE(main != nullptr);
    REQUIRE(PostThreadMessageW(GetWindowThreadProcessId(main, nullptr), WM_QUIT, 0, 0));
    CHECK(copy.WaitForExit());
    CHECK_EQ(copy.ExitCode(), std::optional<DWORD>{0});
    CHECK(f.CalendarJournal().WaitFor("Detach").has_value());
    CHECK_EQ(f.CalendarJournal().Count("Detach"), std::size_t{1});
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

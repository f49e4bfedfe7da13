// A clock that jumps: the date set forward and back while the program runs, with the
// WM_TIMECHANGE that Windows broadcasts after it. The test bed runs this test with libfaketime
// (OWN_CLOCK): an offset written to the file QVX_CLOCK_FILE names moves the clock of this
// process and of every process it starts, and nothing else on the machine.
#include "hostile.h"

#include <fstream>

using namespace quorvex::testbed;

namespace {

void SetClockOffset(const char* offset) {
    std::ofstream(std::filesystem::path(PathFromEnvironment(L"QVX_CLOCK_FILE")), std::ios::trunc) << offset << '\n';
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_TIMECHANGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

// Puts the real time back for whatever runs after this test.
struct RealClockAtEnd {
    RealClockAtEnd() = default;
    RealClockAtEnd(const RealClockAtEnd&) = delete;
    RealClockAtEnd& operator=(const RealClockAtEnd&) = delete;
    ~RealClockAtEnd() { SetClockOffset("+0"); }
};

// Today is read again on every poll: the test's clock is the program's.
bool IconShowsToday(const TrayRecorder& tray) {
    return WaitUntil([&] {
        const auto icons = tray.Icons();
        return icons.size() == 1 && icons[0].icon && ImageIsFile(*icons[0].icon, ShippedIconFile(Today()));
    });
}

}  // namespace

QVX_TEST(the_date_set_forward_and_back_shows_that_days_icon_and_keeps_the_shortcut) {
    struct Case {
        const char* name;
        const char* offset;
    };
    // Offsets that never land on the same day of the month; going back 50 days leaves the last
    // request's stamp weeks in the future.
    const Case cases[] = {{"forward 10 days", "+10d"}, {"back 50 days", "-40d"}, {"forward to today", "+0"}};
    const RealClockAtEnd realClock;
    ProgramFixture f;
    ChildProcess& program = f.Start();
    REQUIRE(f.WaitForIcon(program).has_value());
    REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
    REQUIRE(IconShowsToday(f.Tray()));
    REQUIRE(KeysReachCalendar(f, kCtrlShiftC, true));
    for (const Case& c : cases) {
        Note(c.name);
        const int before = Today();
        const auto moved = Clock::now();
        SetClockOffset(c.offset);
        CHECK(Today() != before);
        CHECK(IconShowsToday(f.Tray()));
        Note("the icon changed after " +
             std::to_string(std::chrono::duration_cast<milliseconds>(Clock::now() - moved).count()) + " ms");
        CHECK(KeysReachCalendar(f, kCtrlShiftC, true));
    }
    CHECK(f.CloseCopy(program));
    CHECK(f.Tray().Icons().empty());
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

// A clock that jumps: the date set forward and back while the program runs, with the
// WM_TIMECHANGE that Windows broadcasts after it; and midnight without the new day's icon file. The test bed runs this test with libfaketime
// (OWN_CLOCK): an offset written to the file QVX_CLOCK_FILE names moves the clock of this
// process and of every process it starts, and nothing else on the machine.
#include "hostile.h"

#include <fstream>

using namespace quorvex::winebed;

namespace {

// libfaketime reads the file at every clock call, and a newer one ends the process when it reads
// the file half-written: the new offset goes to a file beside it, which then replaces it whole.
void SetClockOffset(const std::string& offset) {
    const std::wstring file = PathFromEnvironment(L"QVX_CLOCK_FILE");
    const std::wstring next = file + L".next";
    std::ofstream(std::filesystem::path(next), std::ios::trunc) << offset << '\n';
    CHECK(MoveFileExW(next.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));  // no throw: also run at the end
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

// Seconds from now to the coming local midnight.
long long SecondsToMidnight() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return 86400 - (now.wHour * 3600LL + now.wMinute * 60LL + now.wSecond);
}

// The local day of the month `seconds` from now.
int DayIn(long long seconds) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME time{};
    SystemTimeToFileTime(&now, &time);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    ticks.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000;
    time.dwLowDateTime = ticks.LowPart;
    time.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME then{};
    FileTimeToSystemTime(&time, &then);
    return then.wDay;
}

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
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

QVX_TEST(midnight_without_the_new_days_file_keeps_the_icon_and_shows_the_day_once_the_file_is_back) {
    const RealClockAtEnd realClock;
    SetClockOffset("+0");
    ProgramFixture f;
    ProgramCopy copy(L"midnight");
    const int newDay = DayIn(SecondsToMidnight());
    std::filesystem::remove(copy.IconFile(newDay));
    ChildProcess program = copy.Launch(f);
    const auto add = f.Tray().WaitForEvent([](const TrayEvent& e) { return e.record.message == NIM_ADD; });
    REQUIRE(add.has_value());
    REQUIRE(IconShowsToday(f.Tray()));

    // Three seconds before midnight; the date then turns over by itself.
    const std::size_t before = f.Tray().EventCount();
    const long long offset = SecondsToMidnight() - 3;
    SetClockOffset((offset < 0 ? "" : "+") + std::to_string(offset));
    REQUIRE(WaitUntil([&] { return Today() == newDay; }));
    const auto modify =
        f.Tray().WaitForEvent([](const TrayEvent& e) { return e.record.message == NIM_MODIFY; }, before);
    REQUIRE(modify.has_value());
    REQUIRE(modify->record.icon.has_value());
    CHECK(ImageIsProgramIcon(*modify->record.icon, copy.Exe()));
    CHECK_EQ(modify->record.id, add->record.id);
    const auto icon = f.Tray().WaitForIcon([](const TrayIcon&) { return true; });
    REQUIRE(icon.has_value());
    CHECK(MenuShowWorks(f, *icon));

    const std::size_t beforeFile = f.Tray().EventCount();
    std::filesystem::copy_file(ShippedIconFile(newDay), copy.IconFile(newDay));
    const auto back = Clock::now();
    const auto dayPicture =
        f.Tray().WaitForEvent([](const TrayEvent& e) { return e.record.message == NIM_MODIFY; }, beforeFile);
    REQUIRE(dayPicture.has_value());
    Note("the day's picture came " + std::to_string(MillisecondsSince(back)) + " ms after the file");
    CHECK_EQ(dayPicture->record.id, add->record.id);
    CHECK(IconShowsToday(f.Tray()));
    for (const TrayEvent& e : f.Tray().Events()) CHECK(e.index < before || e.record.message != NIM_DELETE);
    CHECK(f.CloseCopy(program));
    CHECK(f.Tray().Icons().empty());
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

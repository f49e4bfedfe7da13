#include <gtest/gtest.h>

#include <type_traits>

#include "fakes.h"

namespace quorvex::fakes {
namespace {

using Lines = std::vector<std::string>;

constexpr std::int16_t kDown = static_cast<std::int16_t>(0x8000);
constexpr std::int16_t kPressed = 0x0001;
constexpr std::int16_t kBoth = static_cast<std::int16_t>(0x8001);

// A started program, connected, whose tick log starts empty.
struct Ticking : Program {
    explicit Ticking(bool ctrlShiftC = true, bool windowsC = false) {
        formPlatform.files[u"C:\\Tools\\icons\\quorvex17.ico"] = 17;
        formPlatform.files[u"C:\\Tools\\icons\\quorvex18.ico"] = 18;
        settings.Set(kKeyOptionCtrlShiftC, ctrlShiftC ? u"True" : u"False");
        settings.Set(kKeyOptionWindowsC, windowsC ? u"True" : u"False");
        form.Load();
        form.Timer1_Timer();  // first tick: the connect stamp is taken
        log.clear();
        formPlatform.keyOrder.clear();
    }
    int Requests() const {
        int n = 0;
        for (const std::string& line : log) n += line.rfind("calendar1.ShowCalendar(0", 0) == 0;
        return n;
    }
};

struct KeyCase {
    const char* name;
    bool ctrlShiftC, windowsC;
    std::map<int, std::int16_t> keys;
    bool request;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class HotKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HotKeyTable, KeyStatesDecideTheRequest) {
    const KeyCase& k = GetParam();
    Ticking p(k.ctrlShiftC, k.windowsC);
    p.formPlatform.keys = k.keys;
    p.form.Timer1_Timer();
    EXPECT_EQ(p.Requests(), k.request ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HotKeyTable,
    ::testing::Values(
        KeyCase{"ctrl_shift_c_down", true, false, {{0x11, kDown}, {0x10, kDown}, {0x43, kDown}}, true},
        KeyCase{"all_pressed_between_ticks", true, false, {{0x11, kPressed}, {0x10, kPressed}, {0x43, kPressed}}, true},
        KeyCase{"c_tapped_while_held", true, false, {{0x11, kDown}, {0x10, kDown}, {0x43, kPressed}}, true},
        KeyCase{"c_tapped_without_modifiers", true, false, {{0x43, kPressed}}, false},
        KeyCase{"c_tapped_with_ctrl_alone_held", true, false, {{0x11, kDown}, {0x43, kPressed}}, false},
        KeyCase{"modifiers_released_before_c_down", true, false, {{0x11, kPressed}, {0x10, kPressed}, {0x43, kDown}}, false},
        KeyCase{"modifiers_alone", true, false, {{0x11, kBoth}, {0x10, kBoth}}, false},
        KeyCase{"mixed_bits_common_15", true, false, {{0x11, kBoth}, {0x10, kDown}, {0x43, kBoth}}, true},
        KeyCase{"no_shift", true, false, {{0x11, kDown}, {0x43, kDown}}, false},
        KeyCase{"ctrl_alt_shift_c", true, false, {{0x11, kDown}, {0x12, kDown}, {0x10, kDown}, {0x43, kDown}}, true},
        KeyCase{"switch_off", false, false, {{0x11, kDown}, {0x10, kDown}, {0x43, kDown}}, false},
        KeyCase{"left_win_c", false, true, {{0x5B, kDown}, {0x43, kDown}}, true},
        KeyCase{"c_tapped_while_left_win_held", false, true, {{0x5B, kDown}, {0x43, kPressed}}, true},
        KeyCase{"left_win_alone", false, true, {{0x5B, kBoth}}, false},
        KeyCase{"right_win_c", false, true, {{0x5C, kDown}, {0x43, kDown}}, false},
        KeyCase{"c_tapped_while_right_win_held", false, true, {{0x5C, kDown}, {0x43, kPressed}}, false},
        KeyCase{"win_c_switch_off", true, false, {{0x5B, kDown}, {0x43, kDown}}, false},
        KeyCase{"both_switches_all_keys", true, true, {{0x11, kDown}, {0x10, kDown}, {0x5B, kDown}, {0x43, kDown}}, true},
        // The Ctrl+Shift+C test reads C first; the Windows+C test must still see the tap.
        KeyCase{"both_switches_c_tapped_while_left_win_held", true, true, {{0x5B, kDown}, {0x43, kPressed}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HotKeyQueries, OrderAndCountFollowTheSwitches) {
    struct Case {
        bool ctrlShiftC, windowsC;
        std::vector<int> order;
    };
    const Case cases[] = {{true, false, {0x11, 0x10, 0x43}}, {false, true, {0x5B, 0x43}},
                          {true, true, {0x11, 0x10, 0x43, 0x5B}}, {false, false, {}}};
    for (const Case& k : cases) {
        Ticking p(k.ctrlShiftC, k.windowsC);
        p.form.Timer1_Timer();
        EXPECT_EQ(p.formPlatform.keyOrder, k.order);
    }
}

TEST(ClockReadings, CountWholeSecondsFromTheAutomationEpoch) {
    // Stamps are integers: two readings of the same second are equal however they were kept.
    static_assert(std::is_integral_v<decltype(std::declval<FormQuorvCaller&>().LastHotKeyTime())>);
    static_assert(std::is_integral_v<decltype(std::declval<FormQuorvCaller&>().LastConnectTime())>);
    EXPECT_EQ(WholeSeconds({1899, 12, 30, 0, 0, 0}), 0);
    EXPECT_EQ(WholeSeconds({1899, 12, 29, 23, 59, 59}), -1);
    EXPECT_EQ(WholeSeconds({1900, 3, 1, 0, 0, 1}), 61 * 86400 + 1);  // 1900 has no 29 February
    EXPECT_EQ(WholeSeconds({2026, 12, 17, 10, 0, 0}), 46373LL * 86400 + 36000);
    EXPECT_EQ(WholeSeconds({2028, 3, 1, 0, 0, 0}) - WholeSeconds({2028, 2, 28, 0, 0, 0}), 2 * 86400);
}

// The day count against a calendar walked month by month, over every year a Windows clock can
// read: each month's first second follows the last second of the month before.
TEST(ClockReadings, EveryMonthFrom1601To30827FollowsTheCalendar) {
    const auto monthDays = [](int year, int month) {
        static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    };
    // Days from 1 January 1601 to 30 December 1899, where the count is zero.
    std::int64_t day = 0;
    for (int year = 1601; year < 1899; ++year)
        for (int month = 1; month <= 12; ++month) day -= monthDays(year, month);
    for (int month = 1; month < 12; ++month) day -= monthDays(1899, month);
    day -= 29;
    int wrong = 0;
    for (int year = 1601; year <= 30827; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const int last = monthDays(year, month);
            const bool right = WholeSeconds({year, month, 1, 0, 0, 0}) == day * 86400 &&
                               WholeSeconds({year, month, last, 23, 59, 59}) == (day + last) * 86400 - 1;
            if (!right && ++wrong <= 5) ADD_FAILURE() << year << "-" << month;
            day += last;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(HotKeyThrottle, HeldKeysRepeatOnlyAfterMoreThanTwoWholeSeconds) {
    // Every tick of a held press, at instants whose automation dates are not exact in binary:
    // within the same second nothing repeats; at exactly 2 s neither; at 3 s once.
    const LocalTime starts[] = {{2026, 12, 17, 10, 0, 0},  {2026, 12, 17, 10, 0, 1},   {2026, 12, 31, 23, 59, 59},
                                {2028, 2, 28, 23, 59, 58}, {2027, 3, 28, 1, 59, 59},    {1899, 12, 30, 0, 0, 3},
                                {1999, 12, 31, 23, 59, 58}, {9999, 12, 31, 23, 59, 50}};
    for (const LocalTime& start : starts) {
        Ticking p;
        p.formPlatform.now = start;
        p.formPlatform.keys = {{0x11, kDown}, {0x10, kDown}, {0x43, kDown}};
        std::vector<int> requests;
        for (const int advance : {0, 0, 0, 1, 0, 1, 0, 1, 0}) {
            p.formPlatform.AdvanceSeconds(advance);
            p.form.Timer1_Timer();
            requests.push_back(p.Requests());
        }
        EXPECT_EQ(requests, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 2, 2}))
            << start.year << "-" << start.month << "-" << start.day << " " << start.hour << ":" << start.minute
            << ":" << start.second;
    }
}

TEST(HotKeyThrottle, StampIsTakenAfterTheRequestReturns) {
    // A request that takes 5 s: the next one waits more than 2 s from its end.
    Ticking p;
    p.formPlatform.keys = {{0x11, kDown}, {0x10, kDown}, {0x43, kDown}};
    struct SlowForeground final : ForegroundWindow {
        FakeFormPlatform* platform;
        std::u16string ForegroundWindowTitle() override {
            platform->AdvanceSeconds(5);
            return {};
        }
    } slow;
    slow.platform = &p.formPlatform;
    GlobalsHotKey link(p.settings, p.calendarClass, slow);
    link.LoadHotKeyOptions();
    FormQuorvCaller form(p.formPlatform, link, p.tray);
    form.Timer1_Timer();
    EXPECT_EQ(form.LastHotKeyTime(), WholeSeconds({2026, 12, 17, 10, 0, 5}));
}

TEST(Throttles, ClockSetBackDoesNotSilenceTheHotKeyOrTheReconnects) {
    Ticking p;
    p.formPlatform.keys = {{0x11, kDown}, {0x10, kDown}, {0x43, kDown}};
    p.form.Timer1_Timer();
    p.formPlatform.now.hour -= 1;  // end of daylight saving time
    p.calendarClass.running = false;
    p.link.ReleaseCalendar();  // the connection is gone
    p.log.clear();
    p.form.Timer1_Timer();
    EXPECT_EQ(p.Calls({"calendar", "Create", "GetRunning"}),
              (Lines{"GetRunningCalendar->none", "CreateCalendar->calendar2", "calendar2.Attach",
                     "calendar2.ShowCalendar(0,-1)"}));
}

TEST(ConnectThrottle, RetriesAFailedConnectOnlyAfterMoreThanTwoSeconds) {
    Program p;
    p.calendarClass.creatable = false;
    p.form.Load();
    p.log.clear();
    auto attempts = [&] { return static_cast<int>(p.Calls({"CreateCalendar"}).size()); };
    p.form.Timer1_Timer();  // stamp 0: at once
    EXPECT_EQ(attempts(), 1);
    for (int second = 1; second <= 2; ++second) {
        p.formPlatform.AdvanceSeconds(1);
        p.form.Timer1_Timer();
        p.form.Timer1_Timer();
    }
    EXPECT_EQ(attempts(), 1);
    p.formPlatform.AdvanceSeconds(1);
    p.form.Timer1_Timer();
    EXPECT_EQ(attempts(), 2);
}

TEST(ConnectThrottle, TheFirstTickThreeSecondsAfterTheEpochRetriesAtOnce) {
    Program p;
    p.calendarClass.creatable = false;
    p.formPlatform.now = {1899, 12, 30, 0, 0, 3};
    p.form.Load();
    p.log.clear();
    p.form.Timer1_Timer();
    EXPECT_EQ(p.Calls({"CreateCalendar"}).size(), 1u);
    EXPECT_EQ(p.form.LastConnectTime(), 3);
}

TEST(IdleTick, QueriesFourKeysReadsTheClockTwiceAndCallsNothingElse) {
    Ticking p(true, true);
    p.formPlatform.keyQueries = 0;
    p.formPlatform.clockReadings = 0;
    p.form.Timer1_Timer();
    EXPECT_EQ(p.formPlatform.keyQueries, 4);
    EXPECT_EQ(p.formPlatform.clockReadings, 2);
    EXPECT_TRUE(p.log.empty());
}

std::u16string DayFile(int day) {
    const std::string digits = std::to_string(day);
    return u"C:\\Tools\\icons\\quorvex" + std::u16string(digits.begin(), digits.end()) + u".ico";
}

TEST(DayIcon, FollowsTheDayOfTheMonth) {
    struct Case {
        const char* name;
        int advanceSeconds;
        Lines expected;
    };
    const Case cases[] = {
        {"same day", 3600, {}},
        {"midnight", 14 * 3600, {"LoadPicture(C:\\Tools\\icons\\quorvex18.ico)", "Shell_NotifyIcon(NIM_MODIFY)"}},
        {"month end: a smaller day number", 15 * 86400,
         {"LoadPicture(C:\\Tools\\icons\\quorvex1.ico)", "Shell_NotifyIcon(NIM_MODIFY)"}},
        {"several days asleep", 3 * 86400,
         {"LoadPicture(C:\\Tools\\icons\\quorvex20.ico)", "Shell_NotifyIcon(NIM_MODIFY)"}},
    };
    for (const Case& k : cases) {
        Ticking p;
        for (int day = 1; day <= 31; ++day) p.formPlatform.files[DayFile(day)] = static_cast<std::uintptr_t>(day);
        p.formPlatform.AdvanceSeconds(k.advanceSeconds);
        p.form.Timer1_Timer();
        EXPECT_EQ(p.Calls({"LoadPicture", "Shell"}), k.expected) << k.name;
    }
}

TEST(DayIcon, SameDayNumberAMonthLaterLoadsNothing) {
    Ticking p;
    p.formPlatform.now.month = 1;
    p.formPlatform.now.year = 2027;
    p.form.Timer1_Timer();
    EXPECT_TRUE(p.Calls({"LoadPicture"}).empty());
}

TEST(DayIcon, MissingFileAtStartAddsTheIconWithTheProgramsOwnUntilTheFileLoads) {
    Program p;  // no day file at all
    p.form.Load();
    ASSERT_EQ(p.trayPlatform.shellCalls.size(), 1u);
    const std::string id = std::to_string(p.trayPlatform.shellCalls[0].record.uID);
    EXPECT_EQ(p.trayPlatform.ShellLines(0, Tip::Omitted), (Lines{"0 flags=7 id=" + id + " icon=100"}));
    EXPECT_STREQ(p.trayPlatform.shellCalls[0].record.szTip, "Quorvex Quick Launch and hotkey listener (Ctrl-Shift-C)");
    p.formPlatform.files[DayFile(17)] = 17;
    p.formPlatform.AdvanceSeconds(6);
    p.form.Timer1_Timer();
    EXPECT_EQ(p.trayPlatform.ShellLines(1, Tip::Omitted), (Lines{"1 flags=2 id=" + id + " icon=17"}));
    EXPECT_TRUE(p.tray.Visible());
}

TEST(DayIcon, MissingFileAtMidnightKeepsTheIconWithTheProgramsOwnUntilTheFileLoads) {
    Ticking p;
    const std::string id = std::to_string(p.trayPlatform.shellCalls.at(0).record.uID);
    p.formPlatform.files.erase(DayFile(18));
    p.formPlatform.AdvanceSeconds(14 * 3600);  // 18 December, 00:00:00
    p.form.Timer1_Timer();
    // Never the day before's picture, and never a delete.
    EXPECT_EQ(p.trayPlatform.ShellLines(1, Tip::Omitted), (Lines{"1 flags=2 id=" + id + " icon=100"}));
    EXPECT_TRUE(p.tray.Visible());
    EXPECT_EQ(p.form.IconDay(), 18);

    // The next day's file is missing too: the program's own icon is already up.
    p.formPlatform.AdvanceSeconds(86400);
    p.log.clear();
    p.form.Timer1_Timer();
    EXPECT_EQ(p.Calls({"LoadPicture", "ProgramIcon", "Shell"}), (Lines{"LoadPicture(C:\\Tools\\icons\\quorvex19.ico)"}));

    p.formPlatform.files[DayFile(19)] = 19;
    p.formPlatform.AdvanceSeconds(6);
    p.form.Timer1_Timer();
    EXPECT_EQ(p.trayPlatform.ShellLines(1, Tip::Omitted), (Lines{"1 flags=2 id=" + id + " icon=100", "1 flags=2 id=" + id + " icon=19"}));
    EXPECT_FALSE(p.form.DayIconMissing());
    p.log.clear();
    p.formPlatform.AdvanceSeconds(3600);
    p.form.Timer1_Timer();
    EXPECT_TRUE(p.Calls({"LoadPicture"}).empty());  // loaded: read once a day again
}

TEST(DayIcon, RetriesAMissingFileNoMoreOftenThanEveryFiveSeconds) {
    struct Step {
        int advanceSeconds;
        bool loads;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;  // ticks after the failed load
    };
    const Case cases[] = {
        {"five whole seconds are not enough", {{0, false}, {1, false}, {4, false}, {1, true}}},
        {"a retry that fails waits again", {{6, true}, {5, false}, {1, true}, {6, true}}},
        {"the clock set back an hour", {{-3600, true}, {1, false}}},
    };
    for (const Case& c : cases) {
        Ticking p;
        p.formPlatform.files.erase(DayFile(18));
        p.formPlatform.AdvanceSeconds(20 * 3600);  // 18 December, 06:00
        p.form.Timer1_Timer();
        std::vector<bool> loads;
        for (const Step& step : c.steps) {
            p.formPlatform.AdvanceSeconds(step.advanceSeconds);
            p.log.clear();
            p.form.Timer1_Timer();
            loads.push_back(!p.Calls({"LoadPicture"}).empty());
        }
        std::vector<bool> expected;
        for (const Step& step : c.steps) expected.push_back(step.loads);
        EXPECT_EQ(loads, expected) << c.name;
        EXPECT_EQ(p.trayPlatform.shellCalls.size(), 2u) << c.name;  // the add and the program's icon
    }
}

TEST(DayIcon, RetryStampIsTakenAfterTheLoadReturns) {
    // A load that takes 3 s (a large broken file): the next waits more than 5 s from its end.
    Program p;
    p.formPlatform.loadSeconds = 3;
    p.form.setIcon();
    p.log.clear();
    p.formPlatform.AdvanceSeconds(5);
    p.form.Timer1_Timer();
    EXPECT_TRUE(p.Calls({"LoadPicture"}).empty());
    p.formPlatform.AdvanceSeconds(1);
    p.form.Timer1_Timer();
    EXPECT_EQ(p.Calls({"LoadPicture"}).size(), 1u);
}

TEST(DayIcon, TaskbarCreatedWhileTheFileIsMissing) {
    // The program's own icon drawn again at the new size; or the day's file, if it loads now.
    struct Case {
        const char* name;
        bool fileBack;
        std::string icon;
        bool stillMissing;
    };
    for (const Case& c : {Case{"still missing", false, "101", true}, Case{"back", true, "17", false}}) {
        Program p;
        p.form.Load();
        const std::string id = std::to_string(p.trayPlatform.shellCalls.at(0).record.uID);
        p.trayPlatform.held.clear();  // the task bar restarted with no icons
        p.formPlatform.programIcon = 101;
        if (c.fileBack) p.formPlatform.files[DayFile(17)] = 17;
        p.form.OnTaskbarCreated();
        EXPECT_EQ(p.trayPlatform.ShellLines(1, Tip::Omitted), (Lines{"0 flags=7 id=" + id + " icon=" + c.icon})) << c.name;
        EXPECT_EQ(p.form.DayIconMissing(), c.stillMissing) << c.name;
    }
}

TEST(DayIcon, FileNameAtTheRootOfADriveKeepsTheDoubledBackslash) {
    Program p;
    p.formPlatform.folder = u"C:\\";
    p.form.setIcon();
    EXPECT_EQ(p.Calls({"LoadPicture"}), (Lines{"LoadPicture(C:\\\\icons\\quorvex17.ico)"}));
}

TEST(MessageBoxTicks, OnTheFirstOfAMonthTheFirstTickLoadsThatDaysIcon) {
    Program p;
    p.formPlatform.otherCopy = true;
    p.formPlatform.now = {2027, 1, 1, 0, 0, 30};
    p.form.Load();
    p.log.clear();
    p.form.Timer1_Timer();
    EXPECT_EQ(p.form.IconDay(), 1);
    EXPECT_EQ(p.Calls({"LoadPicture"}), (Lines{"LoadPicture(C:\\Tools\\icons\\quorvex1.ico)"}));
}

TEST(MessageBoxTicks, QueryNoKeyLoadTheDayIconAndConnectOnce) {
    Program p;
    p.formPlatform.otherCopy = true;
    p.settings.Set(kKeyOptionCtrlShiftC, u"True");
    p.form.Load();
    p.log.clear();
    p.form.Timer1_Timer();
    p.form.Timer1_Timer();
    EXPECT_EQ(p.formPlatform.keyQueries, 0);
    EXPECT_EQ(p.log, (Lines{"LoadPicture(C:\\Tools\\icons\\quorvex17.ico)", "ProgramIcon", "GetRunningCalendar->none",
                            "CreateCalendar->calendar1", "calendar1.Attach"}));
}

}  // namespace
}  // namespace quorvex::fakes

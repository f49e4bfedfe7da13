#include <gtest/gtest.h>

#include "fakes.h"

namespace quorvex::testing {
namespace {

using Lines = std::vector<std::string>;

TEST(ConnectCalendar, PrefersTheRunningObjectAndAttachesOnce) {
    Program p;
    p.calendarClass.running = true;
    p.link.ConnectCalendar();
    EXPECT_EQ(p.log, (Lines{"GetRunningCalendar->calendar1", "calendar1.Attach"}));
}

TEST(ConnectCalendar, CreatesAnInstanceOnlyWhenNoneRuns) {
    Program p;
    p.link.ConnectCalendar();
    EXPECT_EQ(p.log, (Lines{"GetRunningCalendar->none", "CreateCalendar->calendar1", "calendar1.Attach"}));
}

TEST(ConnectCalendar, NeverReplacesOrCallsAHeldReference) {
    Program p;
    p.script.results["Attach"] = {static_cast<HResult>(0x80004005)};
    p.link.ConnectCalendar();
    p.log.clear();
    p.link.ConnectCalendar();
    p.link.ConnectCalendar();
    EXPECT_TRUE(p.log.empty());
    EXPECT_NE(p.link.gCalendar, nullptr);  // a failed Attach keeps the reference
}

TEST(ConnectCalendar, StaysEmptyWhenTheApplicationIsMissing) {
    Program p;
    p.calendarClass.creatable = false;
    p.link.ConnectCalendar();
    EXPECT_EQ(p.log, (Lines{"GetRunningCalendar->none", "CreateCalendar->failed"}));
    EXPECT_EQ(p.link.gCalendar, nullptr);
}

struct TitleCase {
    std::u16string title;
    bool blocked;
};

// GoogleTest would print the raw bytes of a case, padding included.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << Quoted(c.title) << (c.blocked ? " blocked" : " sent"); }

class ForegroundFilter : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ForegroundFilter, DecidesWhetherTheHotKeyReachesTheCalendar) {
    Program p;
    p.calendarClass.running = true;
    p.link.ConnectCalendar();
    p.log.clear();
    p.foreground.title = GetParam().title;
    p.link.ShowCalendarForHotKey();
    const Lines sent{"ForegroundWindowTitle", "calendar1.ShowCalendar(0,-1)"};
    EXPECT_EQ(p.log, GetParam().blocked ? Lines{"ForegroundWindowTitle"} : sent);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ForegroundFilter,
    ::testing::Values(TitleCase{u"Book1 - Microsoft Excel", true}, TitleCase{u"report.doc - microsoft word", true},
                      TitleCase{u"MICROSOFT WORD", true}, TitleCase{u"QUORVEX something", true},
                      TitleCase{u"my quorvex notes", true}, TitleCase{u"Microsoft  Word", false},
                      TitleCase{u"Untitled - Notepad", false}, TitleCase{u"", false},
                      TitleCase{u"Microsoft Exce", false}, TitleCase{u"Qu\u00f6rvex", false},
                      TitleCase{u"M\u0131crosoft Word", true},    // dotless i capitalises to I
                      TitleCase{u"MICRO\u017FOFT WORD", true}));  // and long s to S

TEST(ForegroundFilter, TitleIsSearchedOnlyAsTheWindowGaveIt) {
    // The platform reads at most 259 bytes; a match beyond that never reaches the filter.
    EXPECT_FALSE(TitleBlocksHotKey(std::u16string(259, u'x')));
    EXPECT_TRUE(TitleBlocksHotKey(std::u16string(250, u'x') + u"Quorvex"));
}

TEST(ShowRequests, TrayRequestSkipsTheTitleAndUsesTriggerOne) {
    Program p;
    p.foreground.title = u"Book1 - Microsoft Excel";
    p.link.ShowCalendarFromTray();
    EXPECT_EQ(p.log, (Lines{"GetRunningCalendar->none", "CreateCalendar->calendar1", "calendar1.Attach",
                            "calendar1.ShowCalendar(1,-1)"}));
}

TEST(ShowRequests, FirstHotKeyWithoutConnectionConnectsThenShows) {
    Program p;
    p.link.ShowCalendarForHotKey();
    EXPECT_EQ(p.log, (Lines{"ForegroundWindowTitle", "GetRunningCalendar->none", "CreateCalendar->calendar1",
                            "calendar1.Attach", "calendar1.ShowCalendar(0,-1)"}));
}

TEST(ShowRequests, NothingHappensWithoutACalendarApplication) {
    Program p;
    p.calendarClass.creatable = false;
    p.link.ShowCalendarFromTray();
    EXPECT_EQ(p.link.gCalendar, nullptr);
    EXPECT_EQ(p.log.back(), "CreateCalendar->failed");
}

// A failure that means the server has gone: release without calling, reconnect once, repeat once.
class ServerGone : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ServerGone, ReconnectsOnceAndRepeatsTheRequest) {
    Program p;
    p.link.ConnectCalendar();
    p.log.clear();
    p.script.results["ShowCalendar"] = {static_cast<HResult>(GetParam()), 0};
    p.link.ShowCalendarFromTray();
    EXPECT_EQ(p.log, (Lines{"calendar1.ShowCalendar(1,-1)->" + Hex(static_cast<HResult>(GetParam())),
                            "calendar1.Release", "GetRunningCalendar->calendar2", "calendar2.Attach",
                            "calendar2.ShowCalendar(1,-1)"}));
}

INSTANTIATE_TEST_SUITE_P(Results, ServerGone,
                         ::testing::Values(0x80010108u, 0x80010007u, 0x80010012u, 0x800706BAu, 0x800706BEu,
                                           0x800401FDu));

TEST(ServerGoneMend, DoesNotLoopWhenTheNewServerFailsToo) {
    Program p;
    p.link.ConnectCalendar();
    p.log.clear();
    p.script.results["ShowCalendar"] = {static_cast<HResult>(0x800706BA)};
    p.link.ShowCalendarForHotKey();
    EXPECT_EQ(p.Calls({"calendar", "GetRunning", "Create"}),
              (Lines{"calendar1.ShowCalendar(0,-1)->0x800706BA", "calendar1.Release",
                     "GetRunningCalendar->calendar2", "calendar2.Attach",
                     "calendar2.ShowCalendar(0,-1)->0x800706BA"}));
}

TEST(ServerGoneMend, OtherFailuresAreIgnoredAndKeepTheReference) {
    Program p;
    p.link.ConnectCalendar();
    p.log.clear();
    p.script.results["ShowCalendar"] = {static_cast<HResult>(0x80004005), static_cast<HResult>(0x8001010A)};
    p.link.ShowCalendarFromTray();
    p.link.ShowCalendarFromTray();
    EXPECT_EQ(p.log, (Lines{"calendar1.ShowCalendar(1,-1)->0x80004005", "calendar1.ShowCalendar(1,-1)->0x8001010A"}));
}

TEST(ServerGoneMend, NoServerToReconnectToLeavesTheLinkEmpty) {
    Program p;
    p.link.ConnectCalendar();
    p.calendarClass.running = false;
    p.calendarClass.creatable = false;
    p.log.clear();
    p.script.results["ShowCalendar"] = {static_cast<HResult>(0x80010108)};
    p.link.ShowCalendarFromTray();
    EXPECT_EQ(p.log, (Lines{"calendar1.ShowCalendar(1,-1)->0x80010108", "calendar1.Release",
                            "GetRunningCalendar->none", "CreateCalendar->failed"}));
    EXPECT_EQ(p.link.gCalendar, nullptr);
}

struct OptionsCase {
    std::optional<std::u16string> ctrlShiftC;  // nullopt: key missing
    std::optional<std::u16string> windowsC;
    std::int16_t before;
    std::int16_t ctrlAfter;
    std::int16_t winAfter;
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << QuotedOrMissing(c.ctrlShiftC) << "," << QuotedOrMissing(c.windowsC) << " from " << c.before;
}

class LoadHotKeyOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(LoadHotKeyOptions, ReadsBothSwitchesIndependently) {
    const OptionsCase& c = GetParam();
    Program p;
    if (c.ctrlShiftC) p.settings.Set(kKeyOptionCtrlShiftC, *c.ctrlShiftC);
    if (c.windowsC) p.settings.Set(kKeyOptionWindowsC, *c.windowsC);
    p.link.gOptionCtrlShiftC = c.before;
    p.link.gOptionWindowsC = c.before;
    p.link.LoadHotKeyOptions();
    EXPECT_EQ(p.link.gOptionCtrlShiftC, c.ctrlAfter);
    EXPECT_EQ(p.link.gOptionWindowsC, c.winAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, LoadHotKeyOptions,
    ::testing::Values(OptionsCase{std::nullopt, std::nullopt, 0, -1, 0}, OptionsCase{u"false", u"TRUE", -1, 0, -1},
                      OptionsCase{u"0", u"1", 0, 0, -1}, OptionsCase{u"-1", u"0", 0, -1, 0},
                      OptionsCase{u"yes", u"maybe", 0, 0, 0}, OptionsCase{u"yes", u"maybe", -1, -1, -1},
                      OptionsCase{u"yes", u"True", 0, 0, -1}));

}  // namespace
}  // namespace quorvex::testing

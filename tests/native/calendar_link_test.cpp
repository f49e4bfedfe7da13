#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "fakes.h"
#include "upper_case.h"

namespace quorvex::fakes {
namespace {

using Lines = std::vector<std::string>;

// The running object is preferred, an instance is created only when none runs, and a held
// reference is never replaced or called, even after a failed Attach.
TEST(ConnectCalendar, MakesTheOneConnectionOnlyWhenEmpty) {
    struct Case {
        const char* name;
        bool running, creatable;
        HResult attach;
        Lines first;  // the first connect's calls
        bool connected;
        Lines again;  // two more connects
    };
    const Lines missing{"GetRunningCalendar->none", "CreateCalendar->failed"};
    const Case cases[] = {
        {"a running object", true, true, 0, {"GetRunningCalendar->calendar1", "calendar1.Attach"}, true, {}},
        {"none runs", false, true, 0, {"GetRunningCalendar->none", "CreateCalendar->calendar1", "calendar1.Attach"},
         true, {}},
        {"a failed Attach keeps the reference", false, true, static_cast<HResult>(0x80004005),
         {"GetRunningCalendar->none", "CreateCalendar->calendar1", "calendar1.Attach->0x80004005"}, true, {}},
        {"no calendar application", false, false, 0, missing, false,
         {missing[0], missing[1], missing[0], missing[1]}},
    };
    for (const Case& c : cases) {
        Program p;
        p.calendarClass.running = c.running;
        p.calendarClass.creatable = c.creatable;
        if (c.attach) p.script.results["Attach"] = {c.attach};
        p.link.ConnectCalendar();
        EXPECT_EQ(p.log, c.first) << c.name;
        EXPECT_EQ(p.link.Connected(), c.connected) << c.name;
        p.log.clear();
        p.link.ConnectCalendar();
        p.link.ConnectCalendar();
        EXPECT_EQ(p.log, c.again) << c.name;
    }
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

// Capitals of ASCII and Latin-1 only, as the titles are matched: each bound, the character at it
// and the one beside it. U+00DF, U+00F7 and U+00FF have no capital in Latin-1.
TEST(UpperCase, CapitalisesExactlyTheAsciiAndLatin1SmallLetters) {
    const std::pair<char16_t, char16_t> cases[] = {
        {u'`', u'`'},       {u'a', u'A'},       {u'b', u'B'},       {u'y', u'Y'},       {u'z', u'Z'},
        {u'{', u'{'},       {u'@', u'@'},       {u'A', u'A'},       {u'Z', u'Z'},       {u'[', u'['},
        {u'\u00C0', u'\u00C0'}, {u'\u00DE', u'\u00DE'}, {u'\u00DF', u'\u00DF'}, {u'\u00E0', u'\u00C0'},
        {u'\u00E1', u'\u00C1'}, {u'\u00F6', u'\u00D6'}, {u'\u00F7', u'\u00F7'}, {u'\u00F8', u'\u00D8'},
        {u'\u00FD', u'\u00DD'}, {u'\u00FE', u'\u00DE'}, {u'\u00FF', u'\u00FF'}, {u'\u0130', u'\u0130'},
        {u'\u0131', u'I'},      {u'\u0132', u'\u0132'}, {u'\u017E', u'\u017E'}, {u'\u017F', u'S'},
        {u'\u0180', u'\u0180'},
    };
    std::u16string text, expected;
    for (const auto& [small, capital] : cases) {
        EXPECT_EQ(UpperCase(std::u16string(1, small)), std::u16string(1, capital))
            << "U+" << std::hex << static_cast<int>(small);
        text += small;
        expected += capital;
    }
    EXPECT_EQ(UpperCase(text), expected) << "each character on its own";
}

TEST(ShowRequests, TrayRequestSkipsTheTitleAndUsesTriggerOne) {
    Program p;
    p.foreground.title = u"Book1 - Microsoft Excel";
    p.link.ShowCalendarFromTray();
    EXPECT_EQ(p.log, (Lines{"GetRunningCalendar->none", "CreateCalendar->calendar1", "calendar1.Attach",
                            "calendar1.CoAllowSetForegroundWindow", "calendar1.ShowCalendar(1,-1)"}));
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
    EXPECT_EQ(p.log, (Lines{"GetRunningCalendar->none", "CreateCalendar->failed"}));
}

// A failure that means the server has gone: release without calling, reconnect once, repeat once.
class ServerGone : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ServerGone, ReconnectsOnceAndRepeatsTheRequest) {
    Program p;
    p.link.ConnectCalendar();
    p.log.clear();
    p.script.results["ShowCalendar"] = {static_cast<HResult>(GetParam()), 0};
    p.link.ShowCalendarFromTray();
    EXPECT_EQ(p.log, (Lines{"calendar1.CoAllowSetForegroundWindow",
                            "calendar1.ShowCalendar(1,-1)->" + Hex(static_cast<HResult>(GetParam())),
                            "calendar1.Release", "GetRunningCalendar->calendar2", "calendar2.Attach",
                            "calendar2.CoAllowSetForegroundWindow", "calendar2.ShowCalendar(1,-1)"}));
}

INSTANTIATE_TEST_SUITE_P(Results, ServerGone,
                         ::testing::Values(0x80010108u, 0x80010007u, 0x80010012u, 0x800706BAu, 0x800706BEu,
                                           0x800401FDu));

TEST(ServerGoneMend, OneReconnectAtMostAndOnlyWhenTheServerHasGone) {
    struct Case {
        const char* name;
        std::deque<HResult> results;  // of ShowCalendar; the last repeats
        bool serverBack;              // a server to reconnect to
        int requests;
        void (*request)(Program&);
        Lines calls;
        bool connected;
    };
    const auto hotKey = [](Program& p) { p.link.ShowCalendarForHotKey(); };
    const auto tray = [](Program& p) { p.link.ShowCalendarFromTray(); };
    const Case cases[] = {
        {"the new server fails too: no loop", {static_cast<HResult>(0x800706BA)}, true, 1, hotKey,
         {"ForegroundWindowTitle", "calendar1.ShowCalendar(0,-1)->0x800706BA", "calendar1.Release",
          "GetRunningCalendar->calendar2", "calendar2.Attach", "calendar2.ShowCalendar(0,-1)->0x800706BA"},
         true},
        {"other failures are ignored and keep the reference",
         {static_cast<HResult>(0x80004005), static_cast<HResult>(0x8001010A)}, true, 2, tray,
         {"calendar1.CoAllowSetForegroundWindow", "calendar1.ShowCalendar(1,-1)->0x80004005",
          "calendar1.CoAllowSetForegroundWindow", "calendar1.ShowCalendar(1,-1)->0x8001010A"},
         true},
        {"no server to reconnect to: the link is left empty", {static_cast<HResult>(0x80010108)}, false, 1, tray,
         {"calendar1.CoAllowSetForegroundWindow", "calendar1.ShowCalendar(1,-1)->0x80010108", "calendar1.Release",
          "GetRunningCalendar->none", "CreateCalendar->failed"},
         false},
    };
    for (const Case& c : cases) {
        Program p;
        p.link.ConnectCalendar();
        p.calendarClass.running = c.serverBack;
        p.calendarClass.creatable = c.serverBack;
        p.log.clear();
        p.script.results["ShowCalendar"] = c.results;
        for (int i = 0; i < c.requests; ++i) c.request(p);
        EXPECT_EQ(p.log, c.calls) << c.name;
        EXPECT_EQ(p.link.Connected(), c.connected) << c.name;
    }
}

// While a call to the calendar application waits, Windows dispatches the timer and the icon's
// callbacks, so the listener's own requests arrive inside the call. None of them may reach the
// calendar: a second connect would Attach twice and drop the first reference without Detach.

constexpr std::int16_t kDown = static_cast<std::int16_t>(0x8000);

Lines CalendarCalls(const Program& p) { return p.Calls({"GetRunningCalendar", "CreateCalendar", "calendar", "about"}); }

void HotKeyTick(Program& p) {
    p.formPlatform.keys = {{kVkControl, kDown}, {kVkShift, kDown}, {kVkC, kDown}};
    p.form.Timer1_Timer();
    p.formPlatform.keys.clear();
}

void LeftClick(Program& p) {
    p.tray.OnCallback(513);
    p.tray.OnCallback(514);
}

struct CallInProgressCase {
    const char* name;
    const char* method;  // the call that is waiting
    bool loaded;         // start-up ran before the call
    void (*begin)(Program&);
};

const CallInProgressCase kCallsInProgress[] = {
    {"start-up's cold start", "CreateCalendar", false, [](Program& p) { p.form.Load(); }},
    {"start-up's Attach", "Attach", false, [](Program& p) { p.form.Load(); }},
    {"a connect of the tick", "CreateCalendar", true,
     [](Program& p) {
         p.link.ReleaseCalendar();
         p.calendarClass.running = false;  // the calendar application has gone
         p.formPlatform.AdvanceSeconds(3);
         p.form.Timer1_Timer();
     }},
    {"a click's request", "ShowCalendar", true, LeftClick},
    {"the hotkey's request", "ShowCalendar", true, HotKeyTick},
    {"the Options dialog", "ShowOptions", true, [](Program& p) { p.tray.OnMenuCommand(MenuItem::CallOption); }},
    {"the about box", "Show", true, [](Program& p) { p.tray.OnMenuCommand(MenuItem::AboutQuorvex); }},
};

struct ArrivalCase {
    const char* name;
    void (*arrive)(Program&);
};

const ArrivalCase kArrivals[] = {
    {"a tick with the hotkey held", HotKeyTick},
    {"a left click", LeftClick},
    {"Show Calendar", [](Program& p) { p.tray.OnMenuCommand(MenuItem::ShowCal); }},
    {"Options", [](Program& p) { p.tray.OnMenuCommand(MenuItem::CallOption); }},
    {"About", [](Program& p) { p.tray.OnMenuCommand(MenuItem::AboutQuorvex); }},
};

// The calendar's calls of `c`, with `arrival` (if any) handled inside the waiting call.
Lines CallsWith(const CallInProgressCase& c, const ArrivalCase* arrival) {
    Program p;
    if (c.loaded) p.form.Load();
    p.log.clear();
    bool arrived = false;
    if (arrival) p.script.meanwhile[c.method] = [&] {
        arrival->arrive(p);
        arrived = true;
    };
    c.begin(p);
    EXPECT_EQ(arrived, arrival != nullptr) << c.name;
    Lines calls = CalendarCalls(p);
    // Once the call has returned, a click asks the calendar as ever, with no new connection.
    p.log.clear();
    LeftClick(p);
    const Lines after = CalendarCalls(p);
    EXPECT_TRUE(after.size() == 2 && after.back().ends_with(".ShowCalendar(1,-1)")) << c.name;
    return calls;
}

TEST(CallInProgress, NothingThatArrivesMeanwhileCallsTheCalendar) {
    for (const CallInProgressCase& c : kCallsInProgress) {
        const Lines alone = CallsWith(c, nullptr);
        for (const ArrivalCase& a : kArrivals)
            EXPECT_EQ(CallsWith(c, &a), alone) << a.name << " during " << c.name;
    }
}

TEST(CallInProgress, ATickInsideAColdStartLeavesOneConnectionAttachedOnce) {
    Program p;
    p.script.meanwhile["CreateCalendar"] = [&] { HotKeyTick(p); };
    p.form.Load();
    EXPECT_EQ(CalendarCalls(p), (Lines{"GetRunningCalendar->none", "CreateCalendar->calendar1", "calendar1.Attach"}));
    EXPECT_EQ(p.calendarClass.objectsMade, 1);
}

// The tray control's teardown (a WM_CLOSE or the end of the session) can arrive inside a call
// too. The connection in use is let go once that call returns, and nothing the call still had to
// do reaches the calendar: no Attach, no reconnect, no repeat; the final teardown sends no Detach.
TEST(CallInProgress, ATeardownMeanwhileLetsGoOnceTheCallReturnsAndSendsNothingMore) {
    struct Case {
        const char* name;
        const char* method;  // the call that is waiting
        HResult result;      // its result
        bool loaded;         // start-up ran before the call
        void (*begin)(Program&);
        Lines after;  // the calendar's calls after the teardown
    };
    const auto load = [](Program& p) { p.form.Load(); };
    const Case cases[] = {
        {"start-up's cold start", "CreateCalendar", 0, false, load, {"CreateCalendar->calendar1", "calendar1.Release"}},
        {"start-up's Attach", "Attach", 0, false, load, {"calendar1.Release"}},
        {"a click's request", "ShowCalendar", 0, true, LeftClick, {"calendar1.Release"}},
        {"a click's request to a calendar that has gone", "ShowCalendar", static_cast<HResult>(0x80010108), true,
         LeftClick, {"calendar1.Release"}},
        {"a click's foreground right handed on: its request goes ahead", "CoAllowSetForegroundWindow", 0, true,
         LeftClick, {"calendar1.ShowCalendar(1,-1)", "calendar1.Release"}},
        {"the hotkey's request", "ShowCalendar", 0, true, HotKeyTick, {"calendar1.Release"}},
    };
    for (const Case& c : cases) {
        Program p;
        if (c.loaded) p.form.Load();
        if (c.result) p.script.results[c.method] = {c.result};
        p.script.meanwhile[c.method] = [&] {
            p.tray.OnDestroyed();
            p.log.push_back("teardown");
        };
        c.begin(p);
        p.form.Terminate();
        const Lines calls = p.Calls({"GetRunningCalendar", "CreateCalendar", "calendar", "about", "teardown"});
        const auto teardown = std::find(calls.begin(), calls.end(), "teardown");
        ASSERT_NE(teardown, calls.end()) << c.name;
        EXPECT_EQ(Lines(teardown + 1, calls.end()), c.after) << c.name;
        EXPECT_FALSE(p.link.Connected()) << c.name;
    }
}

// A click on the icon or its menu gives this process the right to bring a window to the front;
// each request of that road hands it on to the calendar first. The hotkey's road has none.
TEST(ForegroundRight, HandedOnJustBeforeEachRequestFromTheIcon) {
    struct Case {
        const char* name;
        void (*request)(Program&);
        Lines expected;
    };
    const Case cases[] = {
        {"left click", LeftClick, {"calendar1.CoAllowSetForegroundWindow", "calendar1.ShowCalendar(1,-1)"}},
        {"Show Calendar", [](Program& p) { p.tray.OnMenuCommand(MenuItem::ShowCal); },
         {"calendar1.CoAllowSetForegroundWindow", "calendar1.ShowCalendar(1,-1)"}},
        {"Options", [](Program& p) { p.tray.OnMenuCommand(MenuItem::CallOption); },
         {"CreateCalendar->calendar2", "calendar2.CoAllowSetForegroundWindow", "calendar2.ShowOptions",
          "calendar2.Release"}},
        {"About", [](Program& p) { p.tray.OnMenuCommand(MenuItem::AboutQuorvex); },
         {"CreateCalendar->calendar2", "calendar2.CoAllowSetForegroundWindow", "calendar2.AboutBox", "about2.Show",
          "about2.Release", "calendar2.Release"}},
        {"hotkey", HotKeyTick, {"calendar1.ShowCalendar(0,-1)"}},
    };
    for (const Case& k : cases) {
        for (const bool refused : {false, true}) {
            Program p;
            p.form.Load();
            p.log.clear();
            // Refused when this process holds no right: the request goes ahead all the same.
            if (refused) p.script.results["CoAllowSetForegroundWindow"] = {static_cast<HResult>(0x80070005)};
            k.request(p);
            Lines expected = k.expected;
            for (std::string& line : expected)
                if (refused && line.ends_with(".CoAllowSetForegroundWindow")) line += "->0x80070005";
            EXPECT_EQ(CalendarCalls(p), expected) << k.name << (refused ? ", refused" : "");
        }
    }
}

struct OptionsCase {
    std::optional<std::u16string> ctrlShiftC;  // nullopt: key missing
    std::optional<std::u16string> windowsC;
    bool before;  // both switches, from an earlier read
    bool ctrlAfter;
    bool winAfter;
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << QuotedOrMissing(c.ctrlShiftC) << "," << QuotedOrMissing(c.windowsC) << " from " << c.before;
}

class LoadHotKeyOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(LoadHotKeyOptions, ReadsBothSwitchesIndependently) {
    const OptionsCase& c = GetParam();
    Program p;
    p.settings.Set(kKeyOptionCtrlShiftC, c.before ? u"True" : u"False");
    p.settings.Set(kKeyOptionWindowsC, c.before ? u"True" : u"False");
    p.link.LoadHotKeyOptions();
    p.settings.values.clear();
    if (c.ctrlShiftC) p.settings.Set(kKeyOptionCtrlShiftC, *c.ctrlShiftC);
    if (c.windowsC) p.settings.Set(kKeyOptionWindowsC, *c.windowsC);
    p.link.LoadHotKeyOptions();
    EXPECT_EQ(p.link.CtrlShiftCOn(), c.ctrlAfter);
    EXPECT_EQ(p.link.WindowsCOn(), c.winAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, LoadHotKeyOptions,
    ::testing::Values(OptionsCase{std::nullopt, std::nullopt, false, true, false}, OptionsCase{u"false", u"TRUE", true, false, true},
                      OptionsCase{u"0", u"1", false, false, true}, OptionsCase{u"-1", u"0", false, true, false},
                      OptionsCase{u"yes", u"maybe", false, false, false}, OptionsCase{u"yes", u"maybe", true, true, true},
                      OptionsCase{u"yes", u"True", false, false, true}));

}  // namespace
}  // namespace quorvex::fakes

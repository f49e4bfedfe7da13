#include <gtest/gtest.h>

#include "fakes.h"
#include "hot_key_text.h"

namespace quorvex::fakes {
namespace {

using Lines = std::vector<std::string>;

const Lines kFullStart{"AnotherCopyRunning",
                       "LoadPicture(C:\\Tools\\icons\\quorvex17.ico)",
                       "RestartTimer(110)",
                       "SetMenuCaption(Show Calendar\tCtrl-Shift-C)",
                       "Shell_NotifyIcon(NIM_ADD)",
                       "GetRunningCalendar->none",
                       "CreateCalendar->calendar1",
                       "calendar1.Attach"};
const Lines kNotice{"AnotherCopyRunning",
                    "MessageBox(Quorvex in the System Tray is already running.|Quorv_HotKeyAndSysTray)",
                    "UnloadMainWindow"};
const Lines kSilentExit{"AnotherCopyRunning", "UnloadMainWindow"};
const Lines kCloseRequest{"FindOtherWindow(FormQuorvCaller)", "PostMessage(77,WM_CLOSE)",
                          "HideMainWindow", "UnloadMainWindow"};

struct OutcomeCase {
    const char* name;
    std::u16string arguments;
    std::optional<std::u16string> tray;  // CheckShowInSystemTray; nullopt: missing
    bool otherCopy;
    const Lines* expected;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class StartUpOutcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(StartUpOutcomes, FollowTheSwitchesTheTraySettingAndTheRunningCopy) {
    const OutcomeCase& c = GetParam();
    Program p;
    p.formPlatform.arguments = c.arguments;
    p.formPlatform.otherCopy = c.otherCopy;
    p.formPlatform.otherWindow = 77;
    p.formPlatform.files[u"C:\\Tools\\icons\\quorvex17.ico"] = 17;
    if (c.tray) p.settings.Set(kKeyCheckShowInSystemTray, *c.tray);
    p.form.Load();
    EXPECT_EQ(p.log, *c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartUpOutcomes,
    ::testing::Values(OutcomeCase{"none", u"", std::nullopt, false, &kFullStart},
                      OutcomeCase{"running", u"", std::nullopt, true, &kNotice},
                      OutcomeCase{"q_running", u"/q", u"0", true, &kSilentExit},
                      OutcomeCase{"q_alone", u"/Q", std::nullopt, false, &kFullStart},
                      OutcomeCase{"c_missing", u"/c", std::nullopt, false, &kFullStart},
                      OutcomeCase{"c_one", u"/C", u"1", false, &kFullStart},
                      OutcomeCase{"c_one_point_zero", u"c", u" 1.0 ", false, &kFullStart},
                      OutcomeCase{"c_running", u"/c", u"1", true, &kNotice},
                      OutcomeCase{"cq_running", u"/c /q", u"1", true, &kSilentExit},
                      OutcomeCase{"quick_running", u"quick", std::nullopt, true, &kSilentExit},
                      OutcomeCase{"c_zero", u"/c", u"0", false, &kCloseRequest},
                      OutcomeCase{"c_two", u"/c", u"2", true, &kCloseRequest},
                      OutcomeCase{"c_text", u"/c", u"on", true, &kCloseRequest},
                      OutcomeCase{"path_on_drive_c", u"D:\\c\\x", u"0", false, &kCloseRequest},
                      OutcomeCase{"no_c_ignores_tray", u"/x", u"0", false, &kFullStart}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, UnreadableTraySettingTakesTheCloseRequestPath) {
    Program p;
    p.formPlatform.arguments = std::u16string(u"/c");
    p.settings.SetUnconvertible(kKeyCheckShowInSystemTray);
    p.form.Load();
    EXPECT_EQ(p.log, (Lines{"FindOtherWindow(FormQuorvCaller)", "HideMainWindow",
                            "UnloadMainWindow"}));
}

TEST(StartUp, FullStartGivesTheTrayItsTextsAndShowsTheIcon) {
    Program p;
    p.formPlatform.files[u"C:\\Tools\\icons\\quorvex17.ico"] = 17;
    p.form.Load();
    EXPECT_EQ(p.trayPlatform.captions[MenuItem::ShowCal], u"Show Calendar\tCtrl-Shift-C");
    EXPECT_EQ(p.tray.ToolTip(), u"Quorvex Quick Launch and hotkey listener (Ctrl-Shift-C)");
    ASSERT_EQ(p.trayPlatform.shellCalls.size(), 1u);
    const NotifyIconRecord& r = p.trayPlatform.shellCalls[0].record;
    EXPECT_EQ(r.uFlags, 7u);
    EXPECT_EQ(r.hIcon, 17u);
    EXPECT_STREQ(r.szTip, "Quorvex Quick Launch and hotkey listener (Ctrl-Shift-C)");
    EXPECT_EQ(p.form.IconDay(), 17);
    EXPECT_EQ(p.link.CtrlShiftCOn(), true);
}

struct HotKeyTextCase {
    std::optional<std::u16string> ctrlShiftC;
    std::optional<std::u16string> windowsC;
    std::u16string expected;
};

void PrintTo(const HotKeyTextCase& c, std::ostream* os) { *os << QuotedOrMissing(c.ctrlShiftC) << "," << QuotedOrMissing(c.windowsC); }

class HotKeyTextChoice : public ::testing::TestWithParam<HotKeyTextCase> {};

TEST_P(HotKeyTextChoice, DependsOnlyOnTheCtrlShiftCSetting) {
    Program p;
    if (GetParam().ctrlShiftC) p.settings.Set(kKeyOptionCtrlShiftC, *GetParam().ctrlShiftC);
    if (GetParam().windowsC) p.settings.Set(kKeyOptionWindowsC, *GetParam().windowsC);
    EXPECT_EQ(HotKeyText(p.settings), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, HotKeyTextChoice,
                         ::testing::Values(HotKeyTextCase{std::nullopt, std::nullopt, u"Ctrl-Shift-C"},
                                           HotKeyTextCase{u"False", u"False", u"Windows Key-C"},
                                           HotKeyTextCase{u"0", u"True", u"Windows Key-C"},
                                           HotKeyTextCase{u"True", u"True", u"Ctrl-Shift-C"},
                                           HotKeyTextCase{u"yes", std::nullopt, u"Ctrl-Shift-C"}));

TEST(StartUp, NotConvertibleCtrlShiftCNamesTheHotKeyThatIsNotLive) {
    Program p;
    p.settings.Set(kKeyOptionCtrlShiftC, u"yes");
    p.form.Load();
    EXPECT_EQ(p.link.CtrlShiftCOn(), false);
    EXPECT_EQ(p.tray.ToolTip(), u"Quorvex Quick Launch and hotkey listener (Ctrl-Shift-C)");
}

TEST(Terminate, DetachesOnlyAReferenceThatIsStillHeld) {
    Program p;
    p.link.ConnectCalendar();
    p.log.clear();
    p.form.Terminate();
    EXPECT_EQ(p.log, (Lines{"calendar1.Detach", "calendar1.Release"}));
    p.log.clear();
    p.form.Terminate();
    EXPECT_TRUE(p.log.empty());
}

TEST(Unload, TrayTeardownReleasesTheCalendarSoTerminateSendsNoDetach) {
    Program p;
    p.form.Load();
    p.log.clear();
    p.tray.OnDestroyed();
    p.form.Terminate();
    EXPECT_EQ(p.log, (Lines{"Shell_NotifyIcon(NIM_DELETE)", "calendar1.Release"}));
}

TEST(Unload, MessageBoxTicksConnectAndTheUnloadReleasesWithoutDetach) {
    Program p;
    p.formPlatform.otherCopy = true;
    p.form.Load();
    p.form.Timer1_Timer();  // delivered by the message box's own loop
    p.tray.OnDestroyed();
    p.form.Terminate();
    EXPECT_EQ(p.Calls({"calendar", "Shell", "Get", "Create"}),
              (Lines{"GetRunningCalendar->none", "CreateCalendar->calendar1", "calendar1.Attach",
                     "Shell_NotifyIcon(NIM_DELETE)", "calendar1.Release"}));
    EXPECT_EQ(p.formPlatform.keyQueries, 0);
}

}  // namespace
}  // namespace quorvex::fakes

#include <gtest/gtest.h>

#include <cstring>

#include "fakes.h"

namespace quorvex::fakes {
namespace {

using Lines = std::vector<std::string>;

// The control alone: what its clicks do is the main window's, tested with it.
class NoHost final : public TrayEvents {
public:
    void MouseUp(MouseButton) override {}
};

struct Control {
    Log log;
    CalendarScript script;
    FakeSettingsStore settings;
    FakeCalendarClass calendarClass{log, script};
    FakeForegroundWindow foreground{log};
    FakeTrayPlatform platform{log};
    NoHost host;
    GlobalsHotKey link{settings, calendarClass, foreground};
    AxTrayCtl tray{platform, host, link, MakePicture(31)};
};

// The unseeded generator's first ids, the same in every run.
const std::string kId1 = "46239";
std::string SecondId() { return "34958"; }

TEST(TrayRecord, AddFillsEveryFieldOfTheFirstRecordForm) {
    Control c;
    c.tray.ToolTip(u"tip");
    c.tray.Visible(true);
    ASSERT_EQ(c.platform.shellCalls.size(), 1u);
    const NotifyIconRecord& r = c.platform.shellCalls[0].record;
    EXPECT_EQ(r.cbSize, sizeof(NotifyIconRecord));
    EXPECT_EQ(r.hWnd, 0x5150u);
    EXPECT_GE(r.uID, 1u);
    EXPECT_LE(r.uID, 65535u);
    EXPECT_EQ(r.uFlags, 7u);
    EXPECT_EQ(r.uCallbackMessage, 512u);
    EXPECT_EQ(r.hIcon, 31u);
    const char expected[64] = "tip";
    EXPECT_EQ(std::memcmp(r.szTip, expected, 64), 0);
    // Its 88-byte size in a 32-bit process is asserted where the record meets Windows.
}

TEST(TrayRecord, TheDeleteAtATeardownBeforeAnyAddCarriesAnEmptyRecord) {
    Control c;
    c.tray.OnDestroyed();
    ASSERT_EQ(c.platform.shellCalls.size(), 1u);
    const NotifyIconRecord& r = c.platform.shellCalls[0].record;
    EXPECT_EQ(c.platform.shellCalls[0].message, kNimDelete);
    EXPECT_EQ(r.cbSize, 0u);
    EXPECT_EQ(r.hWnd, 0u);
    EXPECT_EQ(r.uID, 0u);
    EXPECT_EQ(r.uFlags, 0u);
    EXPECT_EQ(r.uCallbackMessage, 0u);
    EXPECT_EQ(r.hIcon, 0u);
    const char empty[64] = {};
    EXPECT_EQ(std::memcmp(r.szTip, empty, 64), 0);
}

TEST(TrayRecord, IdsFollowTheSameSequenceEveryRun) {
    Control a, b;
    for (Control* c : {&a, &b}) {
        c->tray.Visible(true);
        c->tray.Visible(false);
        c->tray.Visible(true);
    }
    EXPECT_EQ(a.platform.ShellLines(), b.platform.ShellLines());
    EXPECT_EQ(a.platform.shellCalls[2].record.uID, 34958u);
}

TEST(TrayVisible, SequencesGiveTheseShellCalls) {
    struct Case {
        const char* name;
        void (*run)(Control&);
        Lines shell;
    };
    const Case cases[] = {
        {"true twice: one add", [](Control& c) { c.tray.Visible(true); c.tray.Visible(true); },
         {"0 flags=3 id=" + kId1 + " icon=31 tip="}},
        {"false while hidden: nothing", [](Control& c) { c.tray.Visible(false); }, {}},
        {"true false true: delete with the first id, add with a new one",
         [](Control& c) { c.tray.Visible(true); c.tray.Visible(false); c.tray.Visible(true); },
         {"0 flags=3 id=" + kId1 + " icon=31 tip=", "2 flags=3 id=" + kId1 + " icon=31 tip=",
          "0 flags=3 id=" + SecondId() + " icon=31 tip="}},
        {"none while shown: delete, hidden, so showing adds again without a picture",
         [](Control& c) { c.tray.Visible(true); c.tray.Icon(nullptr); c.tray.Visible(true); },
         {"0 flags=3 id=" + kId1 + " icon=31 tip=", "2 flags=3 id=" + kId1 + " icon=31 tip=",
          "0 flags=1 id=" + SecondId() + " icon=31 tip="}},
        {"none then shown: no picture, no tip", [](Control& c) { c.tray.Icon(nullptr); c.tray.Visible(true); },
         {"0 flags=1 id=" + kId1 + " icon=0 tip="}},
        {"none then tip then shown", [](Control& c) { c.tray.Icon(nullptr); c.tray.ToolTip(u"t"); c.tray.Visible(true); },
         {"0 flags=5 id=" + kId1 + " icon=0 tip=t"}},
        {"picture while hidden: stored for the add",
         [](Control& c) { c.tray.Icon(MakePicture(9)); c.tray.Visible(true); },
         {"0 flags=3 id=" + kId1 + " icon=9 tip="}},
        {"picture while shown: one modify, tip untouched",
         [](Control& c) { c.tray.ToolTip(u"t"); c.tray.Visible(true); c.tray.Icon(MakePicture(9)); },
         {"0 flags=7 id=" + kId1 + " icon=31 tip=t", "1 flags=2 id=" + kId1 + " icon=9 tip=t"}},
        {"blank picture: NIF_ICON with handle 0", [](Control& c) { c.tray.Icon(MakePicture(0)); c.tray.Visible(true); },
         {"0 flags=3 id=" + kId1 + " icon=0 tip="}},
        {"tip before the first add goes out with the add",
         [](Control& c) { c.tray.ToolTip(u"  hello  "); c.tray.Visible(true); },
         {"0 flags=7 id=" + kId1 + " icon=31 tip=hello"}},
        {"empty tip while shown: modify with a lone NUL",
         [](Control& c) { c.tray.ToolTip(u"t"); c.tray.Visible(true); c.tray.ToolTip(u""); },
         {"0 flags=7 id=" + kId1 + " icon=31 tip=t", "1 flags=4 id=" + kId1 + " icon=31 tip="}},
        {"empty tip at an add: no NIF_TIP", [](Control& c) { c.tray.ToolTip(u"   "); c.tray.Visible(true); },
         {"0 flags=3 id=" + kId1 + " icon=31 tip="}},
        {"destroy while hidden: a delete all the same", [](Control& c) { c.tray.OnDestroyed(); },
         {"2 flags=0 id=0 icon=0 tip="}},
    };
    for (const Case& k : cases) {
        Control c;
        k.run(c);
        EXPECT_EQ(c.platform.ShellLines(), k.shell) << k.name;
    }
}

TEST(TrayToolTip, TrimsBlanksAndCutsAt63Bytes) {
    struct Case {
        std::u16string set;
        std::u16string stored;
        std::string tip;
    };
    const std::u16string a63(63, u'a');
    const Case cases[] = {
        {u"  x y  ", u"x y", "x y"},
        {u" \tx\t ", u"\tx\t", "\tx\t"},  // only spaces are trimmed
        {a63, a63, std::string(63, 'a')},
        {a63 + u"b", a63 + u"b", std::string(63, 'a')},
        {a63 + u"bc", a63 + u"bc", std::string(63, 'a')},
    };
    for (const Case& k : cases) {
        Control c;
        c.tray.ToolTip(k.set);
        EXPECT_EQ(c.tray.ToolTip(), k.stored);
        c.tray.Visible(true);
        EXPECT_EQ(std::string(c.platform.shellCalls.back().record.szTip), k.tip);
        EXPECT_EQ(c.platform.shellCalls.back().record.szTip[63], '\0');
    }
}

TEST(TrayToolTip, NeverSplitsADoubleByteCharacter) {
    Control c;
    c.platform.dbcs = true;
    // 62 single bytes and a two-byte character: 64 bytes would not fit, so the character goes.
    c.tray.ToolTip(std::u16string(62, u'a') + u"\u3042");
    c.tray.Visible(true);
    EXPECT_EQ(std::string(c.platform.shellCalls.back().record.szTip), std::string(62, 'a'));
    Control d;
    d.platform.dbcs = true;
    d.tray.ToolTip(std::u16string(61, u'a') + u"\u3042z");
    d.tray.Visible(true);
    EXPECT_EQ(std::string(d.platform.shellCalls.back().record.szTip), std::string(61, 'a') + "\x82\xA0");
}

TEST(TrayToolTip, LeadBytesAllTheWayKeepWholeCharactersOnly) {
    Log log;
    FakeTrayPlatform platform{log};
    platform.dbcs = true;
    // 32 characters of two bytes: 31 fit in 63 bytes, and the cut falls on a character's edge.
    EXPECT_EQ(CutTipText(std::string(64, '\x81'), platform), std::string(62, '\x81'));
}

TEST(TrayTeardown, DeletesTheIconAndReleasesTheCalendarWithoutACall) {
    Control c;
    c.link.ConnectCalendar();
    c.tray.Visible(true);
    c.log.clear();
    c.tray.OnDestroyed();
    EXPECT_EQ(c.log, (Lines{"Shell_NotifyIcon(NIM_DELETE)", "calendar1.Release"}));
    EXPECT_FALSE(c.link.Connected());
}

// A started program and the task bar's broadcast: the icon goes back under its own id, as an add
// where the task bar lacks it and as a modify where it still holds it.
TEST(TaskbarCreated, ShowsTheIconAgainUnderItsOwnId) {
    struct Case {
        const char* name;
        void (*before)(Program&);  // after start-up, before the broadcasts
        bool firstAddRefused;      // no task bar yet at start-up
        int broadcasts;
        Lines calls;  // everything the broadcasts call
        Lines shell;  // the shell calls after start-up's add
        std::size_t heldAfterStart, held;
    };
    const std::string id = " id=" + kId1;
    const Case cases[] = {
        // The day's picture is drawn again first, at the size the display now asks for.
        {"held: drawn anew and only modified",
         [](Program& p) { p.formPlatform.files[u"C:\\Tools\\icons\\quorvex17.ico"] = 117; }, false, 1,
         {"LoadPicture(C:\\Tools\\icons\\quorvex17.ico)", "Shell_NotifyIcon(NIM_ADD)",
          "Shell_NotifyIcon(NIM_MODIFY)"},
         {"0 flags=7" + id + " icon=117", "1 flags=6" + id + " icon=117"}, 1, 1},
        {"a new task bar: the same icon once, and a second broadcast finds it held",
         [](Program& p) { p.trayPlatform.held.clear(); }, false, 2,
         {"LoadPicture(C:\\Tools\\icons\\quorvex17.ico)", "Shell_NotifyIcon(NIM_ADD)",
          "LoadPicture(C:\\Tools\\icons\\quorvex17.ico)", "Shell_NotifyIcon(NIM_ADD)", "Shell_NotifyIcon(NIM_MODIFY)"},
         {"0 flags=7" + id + " icon=17", "0 flags=7" + id + " icon=17", "1 flags=6" + id + " icon=17"}, 1, 1},
        {"the first add refused: added now", [](Program&) {}, true, 1,
         {"LoadPicture(C:\\Tools\\icons\\quorvex17.ico)", "Shell_NotifyIcon(NIM_ADD)"},
         {"0 flags=7" + id + " icon=17"}, 0, 1},
        {"hidden: left alone, nothing loaded", [](Program& p) { p.tray.Visible(false); }, false, 1, {},
         {"2 flags=7" + id + " icon=17"}, 1, 0},
    };
    for (const Case& k : cases) {
        Program p;
        p.formPlatform.files[u"C:\\Tools\\icons\\quorvex17.ico"] = 17;
        p.trayPlatform.refuseAdds = k.firstAddRefused;
        p.form.Load();
        EXPECT_EQ(p.trayPlatform.held.size(), k.heldAfterStart) << k.name;
        p.trayPlatform.refuseAdds = false;
        k.before(p);
        p.log.clear();
        for (int i = 0; i < k.broadcasts; ++i) p.form.OnTaskbarCreated();
        EXPECT_EQ(p.log, k.calls) << k.name;
        EXPECT_EQ(p.trayPlatform.ShellLines(1, Tip::Omitted), k.shell) << k.name;
        EXPECT_EQ(p.trayPlatform.held.size(), k.held) << k.name;
        // Close leaves no icon behind.
        p.tray.OnMenuCommand(MenuItem::CloseQuorvex);
        EXPECT_TRUE(p.trayPlatform.held.empty()) << k.name;
    }
}

TEST(TrayResize, KeepsTheControlAtItsPictureBoxSize) {
    Control c;
    int nested = 0;
    // Windows reports the resize to the control at once; a guardless control would resize again.
    c.platform.whileResizing = [&] {
        if (++nested < 4) c.tray.OnResized();
    };
    c.tray.OnResized();
    EXPECT_EQ(c.log, (Lines{"SetControlSize(34,34)"}));
}

TEST(TrayResize, EveryLaterResizeIsUndoneToo) {
    Control c;
    c.tray.OnResized();
    c.tray.OnResized();
    EXPECT_EQ(c.log, (Lines{"SetControlSize(34,34)", "SetControlSize(34,34)"}));
}

// Hidden, by the program or never shown yet: the new task bar gets no icon.
TEST(TrayTaskbarCreated, WhileHiddenSendsNothing) {
    for (const bool shownBefore : {false, true}) {
        Control c;
        c.tray.ToolTip(u"t");
        if (shownBefore) {
            c.tray.Visible(true);
            c.tray.Visible(false);
        }
        const std::size_t before = c.platform.shellCalls.size();
        c.tray.OnTaskbarCreated(MakePicture(62));
        EXPECT_EQ(c.platform.shellCalls.size(), before) << "shown before: " << shownBefore;
    }
}

TEST(TrayTaskbarCreated, ARefusedAddBringsUpToDateWhatTheRecordCarries) {
    struct Case {
        const char* name;
        void (*show)(Control&);
        Picture current;  // today's picture drawn anew, or none
        Lines shell;
    };
    const std::string id = " id=" + kId1;
    const Case cases[] = {
        {"neither picture nor tip: no empty modify", [](Control& c) { c.tray.Icon(nullptr); c.tray.Visible(true); },
         nullptr, {"0 flags=1" + id + " icon=0 tip=", "0 flags=1" + id + " icon=0 tip="}},
        {"tip alone", [](Control& c) { c.tray.Icon(nullptr); c.tray.ToolTip(u"t"); c.tray.Visible(true); }, nullptr,
         {"0 flags=5" + id + " icon=0 tip=t", "0 flags=5" + id + " icon=0 tip=t", "1 flags=4" + id + " icon=0 tip=t"}},
        {"the picture drawn anew", [](Control& c) { c.tray.Visible(true); }, MakePicture(62),
         {"0 flags=3" + id + " icon=31 tip=", "0 flags=3" + id + " icon=62 tip=", "1 flags=2" + id + " icon=62 tip="}},
        {"no new picture: the one it has", [](Control& c) { c.tray.Visible(true); }, nullptr,
         {"0 flags=3" + id + " icon=31 tip=", "0 flags=3" + id + " icon=31 tip=", "1 flags=2" + id + " icon=31 tip="}},
    };
    for (const Case& k : cases) {
        Control c;
        k.show(c);
        c.tray.OnTaskbarCreated(k.current);  // the task bar still holds the icon: the add is refused
        EXPECT_EQ(c.platform.ShellLines(), k.shell) << k.name;
    }
}

}  // namespace
}  // namespace quorvex::fakes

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

TEST(TrayTeardown, DeletesTheIconAndReleasesTheCalendarWithoutACall) {
    Control c;
    c.link.ConnectCalendar();
    c.tray.Visible(true);
    c.log.clear();
    c.tray.OnDestroyed();
    EXPECT_EQ(c.log, (Lines{"Shell_NotifyIcon(NIM_DELETE)", "calendar1.Release"}));
    EXPECT_FALSE(c.link.Connected());
}

// A started program whose icon the task bar holds, and the task bar's broadcast.
struct Broadcast : Program {
    Broadcast() {
        formPlatform.files[u"C:\\Tools\\icons\\quorvex17.ico"] = 17;
        form.Load();
        log.clear();
    }
    std::uint32_t FirstId() const { return trayPlatform.shellCalls.at(0).record.uID; }
    // Each shell call after start-up's add.
    Lines ShellSinceStart() const { return trayPlatform.ShellLines(1, Tip::Omitted); }
};

TEST(TaskbarCreated, WhileTheTaskBarHoldsTheIconOnlyModifiesIt) {
    Broadcast p;
    p.formPlatform.files[u"C:\\Tools\\icons\\quorvex17.ico"] = 117;  // drawn anew at the display's new size
    p.form.OnTaskbarCreated();
    const std::string id = std::to_string(p.FirstId());
    // The day's picture is drawn again first, at the size the display now asks for.
    EXPECT_EQ(p.Calls({"LoadPicture"}), (Lines{"LoadPicture(C:\\Tools\\icons\\quorvex17.ico)"}));
    EXPECT_EQ(p.ShellSinceStart(), (Lines{"0 flags=7 id=" + id + " icon=117", "1 flags=6 id=" + id + " icon=117"}));
    EXPECT_EQ(p.trayPlatform.held.size(), 1u);
}

TEST(TaskbarCreated, ANewTaskBarGetsTheSameIconOnceAndCloseLeavesNoneBehind) {
    Broadcast p;
    p.trayPlatform.held.clear();  // the task bar restarted with no icons
    p.form.OnTaskbarCreated();
    p.form.OnTaskbarCreated();  // a second broadcast finds it held
    const std::string id = std::to_string(p.FirstId());
    EXPECT_EQ(p.ShellSinceStart(), (Lines{"0 flags=7 id=" + id + " icon=17", "0 flags=7 id=" + id + " icon=17",
                                          "1 flags=6 id=" + id + " icon=17"}));
    p.tray.OnMenuCommand(MenuItem::CloseQuorvex);
    EXPECT_TRUE(p.trayPlatform.held.empty());
}

TEST(TaskbarCreated, AddsAnIconWhoseFirstAddWasRefused) {
    Program p;
    p.trayPlatform.refuseAdds = true;  // no task bar yet
    p.form.Load();
    EXPECT_TRUE(p.trayPlatform.held.empty());
    p.trayPlatform.refuseAdds = false;
    p.form.OnTaskbarCreated();
    EXPECT_EQ(p.trayPlatform.held.size(), 1u);
    ASSERT_EQ(p.trayPlatform.shellCalls.size(), 2u);
    EXPECT_EQ(p.trayPlatform.shellCalls[1].record.uID, p.trayPlatform.shellCalls[0].record.uID);
    EXPECT_EQ(p.trayPlatform.shellCalls[1].message, kNimAdd);
}

TEST(TaskbarCreated, LeavesAHiddenIconAloneAndLoadsNothing) {
    Broadcast p;
    p.tray.Visible(false);
    p.log.clear();
    p.form.OnTaskbarCreated();
    EXPECT_TRUE(p.log.empty());
    EXPECT_TRUE(p.trayPlatform.held.empty());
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

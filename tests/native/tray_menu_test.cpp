#include <gtest/gtest.h>

#include <cstring>


#include "fakes.h"

namespace quorvex::fakes {
namespace {

using Lines = std::vector<std::string>;

// The record's fields, the tip's 64 bytes included (the padding between fields is not sent data).
std::string Fields(const NotifyIconRecord& r) {
    return std::to_string(r.cbSize) + " " + std::to_string(r.hWnd) + " " + std::to_string(r.uID) + " " +
           std::to_string(r.uFlags) + " " + std::to_string(r.uCallbackMessage) + " " + std::to_string(r.hIcon) + " " +
           std::string(r.szTip, sizeof r.szTip);
}

struct Started : Program {
    Started() {
        form.Load();
        log.clear();
    }
};

TEST(ClickRouting, OnlyMouseUpActsAndTheRightButtonOpensTheMenu) {
    struct Case {
        const char* name;
        std::vector<std::uintptr_t> codes;
        Lines expected;
    };
    const Case cases[] = {
        {"left click", {513, 514}, {"calendar1.CoAllowSetForegroundWindow", "calendar1.ShowCalendar(1,-1)"}},
        {"left double click",
         {513, 514, 515, 514},
         {"calendar1.CoAllowSetForegroundWindow", "calendar1.ShowCalendar(1,-1)", "calendar1.CoAllowSetForegroundWindow",
          "calendar1.ShowCalendar(1,-1)"}},
        {"left release, with other bits above the low 16", {0x1234'0202},
         {"calendar1.CoAllowSetForegroundWindow", "calendar1.ShowCalendar(1,-1)"}},
        // The menu: the main window takes the foreground first; the menu opens at the pointer (the
        // shell gives no icon rectangle here), and closed without a choice it gives the keyboard
        // focus back to the notification area.
        {"right click", {516, 517},
         {"SetForegroundWindow(main)", "TrackPopupMenu(640,300)", "Shell_NotifyIcon(NIM_SETFOCUS)"}},
        {"right press only", {516}, {}},
        {"double-click codes alone", {515, 518}, {}},
        {"middle button", {519, 520, 521}, {}},
        {"mouse move", {512}, {}},
        {"no mouse message", {0}, {}},
    };
    for (const Case& k : cases) {
        Started p;
        for (std::uintptr_t code : k.codes) p.tray.OnCallback(code);
        EXPECT_EQ(p.log, k.expected) << k.name;
    }
}

// Windows sends a keyboard user's Enter, Space, Shift+F10 or menu key on the selected icon as the
// same right-button down and up as a click, wherever the pointer is.
TEST(MenuPlace, AtThePointerOverTheIconElseBesideTheIcon) {
    const ScreenRect icon{1800, 1040, 1824, 1064};
    struct Case {
        const char* name;
        std::optional<ScreenRect> rect;
        ScreenPoint cursor;
        std::string track;
    };
    const Case cases[] = {
        {"mouse on the icon", icon, {1810, 1050}, "TrackPopupMenu(1810,1050)"},
        {"mouse on its top left pixel", icon, {1800, 1040}, "TrackPopupMenu(1800,1040)"},
        {"keyboard, pointer far away", icon, {200, 300}, "TrackPopupMenu(1800,1040 avoiding 1800,1040,1824,1064)"},
        {"keyboard, pointer just right of it", icon, {1824, 1050},
         "TrackPopupMenu(1800,1040 avoiding 1800,1040,1824,1064)"},
        {"keyboard, pointer just below it", icon, {1810, 1064},
         "TrackPopupMenu(1800,1040 avoiding 1800,1040,1824,1064)"},
        {"no rectangle from the shell", std::nullopt, {200, 300}, "TrackPopupMenu(200,300)"},
    };
    for (const Case& k : cases) {
        Started p;
        p.trayPlatform.iconRect = k.rect;
        p.trayPlatform.cursor = k.cursor;
        p.trayPlatform.menuChoice = true;
        p.tray.OnCallback(516);
        p.tray.OnCallback(517);
        EXPECT_EQ(p.Calls({"SetForegroundWindow", "TrackPopupMenu"}), (Lines{"SetForegroundWindow(main)", k.track}))
            << k.name;
        // The rectangle asked for is the icon's: its owner window and id as added.
        const NotifyIconRecord& added = p.trayPlatform.shellCalls.at(0).record;
        EXPECT_EQ(p.trayPlatform.iconRectQueries,
                  (std::vector<std::pair<std::uintptr_t, std::uint32_t>>{{added.hWnd, added.uID}}))
            << k.name;
    }
}

TEST(MenuFocus, BackToTheNotificationAreaOnlyWhenTheMenuClosesWithoutAChoice) {
    for (const bool chosen : {false, true}) {
        Started p;
        p.trayPlatform.iconRect = ScreenRect{1800, 1040, 1824, 1064};
        p.trayPlatform.menuChoice = chosen;
        const NotifyIconRecord added = p.trayPlatform.shellCalls.at(0).record;
        p.tray.OnCallback(516);
        p.tray.OnCallback(517);
        const Lines expected = chosen ? Lines{} : Lines{"Shell_NotifyIcon(NIM_SETFOCUS)"};
        EXPECT_EQ(p.Calls({"Shell"}), expected) << chosen;
        if (chosen) continue;
        // The icon's identity alone, in the record form of every other call.
        NotifyIconRecord focus;
        focus.cbSize = added.cbSize;
        focus.hWnd = added.hWnd;
        focus.uID = added.uID;
        const ShellCall& call = p.trayPlatform.shellCalls.back();
        EXPECT_EQ(call.message, kNimSetFocus);
        EXPECT_EQ(Fields(call.record), Fields(focus));
        EXPECT_TRUE(p.trayPlatform.held.count({added.hWnd, added.uID}));
    }
}

TEST(MenuFocus, TheCallsAfterItCarryTheSameBytesAsWithoutIt) {
    Started menu, none;
    menu.tray.OnCallback(516);
    menu.tray.OnCallback(517);
    ASSERT_EQ(menu.trayPlatform.shellCalls.back().message, kNimSetFocus);
    // The delete at teardown sends the kept record as the last call left it.
    for (Started* p : {&menu, &none}) p->tray.OnDestroyed();
    const auto& with = menu.trayPlatform.shellCalls;
    const auto& without = none.trayPlatform.shellCalls;
    ASSERT_EQ(with.size(), without.size() + 1);
    for (std::size_t i = 0, j = 0; i < with.size(); ++i) {
        if (with[i].message == kNimSetFocus) continue;
        EXPECT_EQ(with[i].message, without[j].message) << i;
        EXPECT_EQ(Fields(with[i].record), Fields(without[j].record)) << i;
        ++j;
    }
}

TEST(ShortcutCaption, NamesTheHotKeyAfterATab) {
    for (const std::u16string text : {u"Ctrl-Shift-C", u"Windows Key-C"}) {
        Program p;
        p.tray.SetShowMenu_Shortcut_Caption(text);
        EXPECT_EQ(p.trayPlatform.captions[MenuItem::ShowCal], u"Show Calendar\t" + text);
    }
    Program untouched;
    EXPECT_TRUE(untouched.trayPlatform.captions.empty());
}

TEST(MenuShow, SendsTheSameRequestAsALeftClick) {
    Started p;
    p.tray.OnMenuCommand(MenuItem::ShowCal);
    EXPECT_EQ(p.log, (Lines{"calendar1.CoAllowSetForegroundWindow", "calendar1.ShowCalendar(1,-1)"}));
}

TEST(MenuOptions, UsesAnObjectOfItsOwnThenRereadsTheOptions) {
    struct Case {
        const char* name;
        bool creatable;
        std::deque<HResult> result;
        Lines expected;
    };
    const Case cases[] = {
        {"ok", true, {},
         {"CreateCalendar->calendar2", "calendar2.CoAllowSetForegroundWindow", "calendar2.ShowOptions",
          "calendar2.Release"}},
        {"call fails", true, {static_cast<HResult>(0x80004005)},
         {"CreateCalendar->calendar2", "calendar2.CoAllowSetForegroundWindow", "calendar2.ShowOptions->0x80004005",
          "calendar2.Release"}},
        {"creation fails", false, {}, {"CreateCalendar->failed"}},
    };
    for (const Case& k : cases) {
        Started p;
        p.calendarClass.creatable = k.creatable;
        p.script.results["ShowOptions"] = k.result;
        p.settings.Set(kKeyOptionCtrlShiftC, u"False");
        p.settings.Set(kKeyOptionWindowsC, u"True");
        p.tray.OnMenuCommand(MenuItem::CallOption);
        EXPECT_EQ(p.Calls({"CreateCalendar", "calendar"}), k.expected) << k.name;
        EXPECT_EQ(p.link.CtrlShiftCOn(), false) << k.name;
        EXPECT_EQ(p.link.WindowsCOn(), true) << k.name;
    }
}

TEST(MenuOptions, TheHotKeyWordingFollowsTheOptionsChosen) {
    struct Case {
        const char* ctrlShiftC;  // as the options dialog left it
        const char* wording;
        Lines shell;  // after start-up's add
    };
    const Case cases[] = {
        {"False", "Windows Key-C", {"SetMenuCaption(Show Calendar\tWindows Key-C)", "Shell_NotifyIcon(NIM_MODIFY)"}},
        {"True", "Ctrl-Shift-C", {}},
        {"yes", "Ctrl-Shift-C", {}},  // not a boolean: the wording of a missing setting
    };
    for (const Case& k : cases) {
        Started p;
        p.calendarClass.creatable = false;  // the wording follows whether or not the dialog showed
        p.settings.Set(kKeyOptionCtrlShiftC, std::u16string(k.ctrlShiftC, k.ctrlShiftC + std::strlen(k.ctrlShiftC)));
        p.tray.OnMenuCommand(MenuItem::CallOption);
        EXPECT_EQ(p.Calls({"Shell", "SetMenuCaption"}), k.shell) << k.ctrlShiftC;
        const std::string wording = k.wording;
        EXPECT_EQ(ToAscii(p.tray.ToolTip()), "Quorvex Quick Launch and hotkey listener (" + wording + ")");
        if (!p.trayPlatform.shellCalls.empty() && p.trayPlatform.shellCalls.back().message == kNimModify) {
            EXPECT_EQ(p.trayPlatform.shellCalls.back().record.uFlags, kNifTip);
            EXPECT_EQ(std::string(p.trayPlatform.shellCalls.back().record.szTip), ToAscii(p.tray.ToolTip()));
        }
        EXPECT_EQ(ToAscii(p.trayPlatform.captions[MenuItem::ShowCal]), "Show Calendar\t" + wording);
        p.trayPlatform.answer = ConfirmAnswer::Cancel;
        p.tray.OnMenuCommand(MenuItem::CloseQuorvex);
        EXPECT_EQ(ToAscii(p.trayPlatform.lastPrompt),
                  "Closing Quorvex Quick Launch will disable the shortcut for Quorvex (" + wording +
                      ").  Are you sure you want to continue?");
    }
}

TEST(MenuAbout, ShowsTheAboutBoxOfAnObjectOfItsOwn) {
    struct Case {
        const char* name;
        bool creatable;
        bool returnsObject;
        std::deque<HResult> aboutResult, showResult;
        Lines expected;
    };
    const HResult fail = static_cast<HResult>(0x80004005);
    const std::string allow = "calendar2.CoAllowSetForegroundWindow";
    const Case cases[] = {
        {"ok", true, true, {}, {},
         {"CreateCalendar->calendar2", allow, "calendar2.AboutBox", "about2.Show", "about2.Release", "calendar2.Release"}},
        {"show fails", true, true, {}, {fail},
         {"CreateCalendar->calendar2", allow, "calendar2.AboutBox", "about2.Show", "about2.Release", "calendar2.Release"}},
        {"no object", true, false, {}, {}, {"CreateCalendar->calendar2", allow, "calendar2.AboutBox", "calendar2.Release"}},
        {"about fails", true, false, {fail}, {},
         {"CreateCalendar->calendar2", allow, "calendar2.AboutBox->0x80004005", "calendar2.Release"}},
        {"creation fails", false, true, {}, {}, {"CreateCalendar->failed"}},
    };
    for (const Case& k : cases) {
        Started p;
        p.calendarClass.creatable = k.creatable;
        p.script.aboutReturnsObject = k.returnsObject;
        p.script.results["AboutBox"] = k.aboutResult;
        p.script.results["Show"] = k.showResult;
        p.tray.OnMenuCommand(MenuItem::AboutQuorvex);
        EXPECT_EQ(p.log, k.expected) << k.name;
        EXPECT_TRUE(p.link.Connected()) << k.name;
    }
}

TEST(MenuClose, AsksFirstAndEndsWithoutTeardownOrDetach) {
    struct Case {
        const char* name;
        ConfirmAnswer answer;
        Lines expected;
    };
    const Case cases[] = {
        {"ok", ConfirmAnswer::Ok, {"MessageBox(OKCANCEL)", "Shell_NotifyIcon(NIM_DELETE)", "EndProcess"}},
        {"box not shown", ConfirmAnswer::NotShown,
         {"MessageBox(OKCANCEL)", "Shell_NotifyIcon(NIM_DELETE)", "EndProcess"}},
        {"cancel", ConfirmAnswer::Cancel, {"MessageBox(OKCANCEL)"}},
    };
    for (const Case& k : cases) {
        Started p;
        p.trayPlatform.answer = k.answer;
        p.tray.OnMenuCommand(MenuItem::CloseQuorvex);
        EXPECT_EQ(p.log, k.expected) << k.name;
        EXPECT_EQ(p.trayPlatform.lastTitle, u"Quorvex");
    }
}

TEST(MenuClose, PromptTextByteForByte) {
    Started p;
    p.trayPlatform.answer = ConfirmAnswer::Cancel;
    p.tray.OnMenuCommand(MenuItem::CloseQuorvex);
    EXPECT_EQ(ToAscii(p.trayPlatform.lastPrompt),
              "Closing Quorvex Quick Launch will disable the shortcut for Quorvex (Ctrl-Shift-C).  "
              "Are you sure you want to continue?");
    Program fresh;
    fresh.trayPlatform.answer = ConfirmAnswer::Cancel;
    fresh.tray.OnMenuCommand(MenuItem::CloseQuorvex);
    EXPECT_EQ(ToAscii(fresh.trayPlatform.lastPrompt),
              "Closing Quorvex Quick Launch will disable the shortcut for Quorvex ().  "
              "Are you sure you want to continue?");
}

}  // namespace
}  // namespace quorvex::fakes

// The tray icon control: one notification-area icon with picture, tooltip and visibility,
// its mouse callbacks turned into events, and the icon's popup menu.
#pragma once

#include <string>

#include "globals_hot_key.h"
#include "notify_icon_record.h"
#include "picture.h"
#include "tray_platform.h"
#include "unseeded_random.h"

namespace quorvex {

class AxTrayCtl {
public:
    // Created from the host's stored layout: `storedIcon`, no tooltip, hidden. Nothing is asked
    // of `platform` until a property is set, except the resize guard's answer to the size that
    // the control's window is created with (`OnResized`, sent inside its creation).
    AxTrayCtl(TrayPlatform& platform, TrayEvents& host, GlobalsHotKey& link, Picture storedIcon);

    void Icon(Picture New_Icon);
    const std::u16string& ToolTip() const { return mToolTip; }
    void ToolTip(std::u16string_view New_ToolTip);
    void ShowMenu();
    void SetShowMenu_Shortcut_Caption(const std::u16string& hotKey);
    // Names the hotkey that the options give now in the menu, the tooltip and the Close prompt;
    // start-up and Options call it. Nothing changes when the wording stays.
    void NameHotKey();
    bool Visible() const { return mVisible; }
    void Visible(bool New_Visible);

    // Notifications from Windows and the host.
    void OnCallback(std::uintptr_t lParam);  // WM_MOUSEMOVE on the control's window
    void OnMenuCommand(MenuItem item);
    // The task bar was created, or re-created with every icon still in place (a change of display
    // scaling, a remote session): show the icon again under its own identity, with `current`,
    // today's picture drawn at the current size (none: keep the one it has).
    void OnTaskbarCreated(Picture current);
    // The control's window keeps Image1's size. Nothing in the running program resizes it; this
    // stays because that size is part of the control, and its guard stops the resize it makes
    // itself from starting another.
    void OnResized();
    void OnDestroyed();

    static constexpr int kImage1Size = 34;  // Image1: a 32 x 32 picture inside a one-pixel border

private:
    void AddIcon();
    void FillRecordForAdd();
    void WriteTip();
    void GiveFocusBack();
    void ShowCalClick();
    void CallOptionClick();
    void AboutQuorvexClick();
    void CloseQuorvexClick();

    TrayPlatform& mPlatform;
    TrayEvents& mHost;
    GlobalsHotKey& mLink;
    UnseededRandom mRandom;  // never seeded on purpose: the icon gets the same uIDs in every run

    std::u16string mHotKeyText;
    NotifyIconRecord mNotifyData;
    bool mVisible = false;
    std::u16string mToolTip;
    Picture mIcon;
    bool mResizing = false;
};

// Cuts ANSI text to at most 63 bytes without splitting a double-byte character.
std::string CutTipText(const std::string& ansi, TrayPlatform& platform);

}  // namespace quorvex

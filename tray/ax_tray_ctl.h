// The tray icon control: one notification-area icon with picture, tooltip and visibility,
// its mouse callbacks turned into events, and the icon's popup menu.
#pragma once

#include <cstdint>
#include <string>

#include "globals_hot_key.h"
#include "notify_icon_record.h"
#include "picture.h"
#include "tray_platform.h"
#include "unseeded_random.h"

namespace quorvex {

class AxTrayCtl {
public:
    // Created from the host's stored layout: `storedIcon`, no tooltip, hidden.
    AxTrayCtl(TrayPlatform& platform, TrayEvents& host, GlobalsHotKey& link, CalendarClass& calendarClass,
              Picture storedIcon);

    Picture Icon() const { return mIcon; }
    void Icon(Picture New_Icon);
    const std::u16string& ToolTip() const { return mToolTip; }
    void ToolTip(std::u16string_view New_ToolTip);
    void ShowMenu();
    void SetShowMenu_Shortcut_Caption(const std::u16string& hotKey);
    std::int16_t Visible() const { return mVisible; }
    void Visible(std::int16_t New_Visible);

    // Notifications from Windows and the host.
    void OnCallback(std::uintptr_t lParam);  // WM_MOUSEMOVE on the control's window
    void OnMenuCommand(MenuItem item);
    // The task bar was created, or re-created with every icon still in place (a change of display
    // scaling, a remote session): show the icon again under its own identity, with `current`,
    // today's picture drawn at the current size (none: keep the one it has).
    void OnTaskbarCreated(Picture current);
    void OnResized();
    void OnDestroyed();

    const NotifyIconRecord& NotifyData() const { return mNotifyData; }

    static constexpr int kImage1Size = 34;  // a 32 x 32 picture inside a one-pixel border

private:
    void AddIcon();
    void FillRecordForAdd();
    void WriteTip();
    void ShowCalClick();
    void CallOptionClick();
    void AboutQuorvexClick();
    void CloseQuorvexClick();

    TrayPlatform& platform_;
    TrayEvents& host_;
    GlobalsHotKey& link_;
    CalendarClass& calendarClass_;
    UnseededRandom random_;

    std::u16string mHotKeyText;
    NotifyIconRecord mNotifyData;
    std::int16_t mVisible = kFalse;
    std::u16string mToolTip;
    Picture mIcon;
    bool resizing_ = false;
};

// Cuts ANSI text to at most 63 bytes without splitting a double-byte character.
std::string CutTipText(const std::string& ansi, TrayPlatform& platform);

}  // namespace quorvex

#include "ax_tray_ctl.h"

#include "hot_key_text.h"

#include <cmath>
#include <cstring>

namespace quorvex {
namespace {

std::u16string_view TrimSpaces(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    return text;
}

}  // namespace

AxTrayCtl::AxTrayCtl(TrayPlatform& platform, TrayEvents& host, GlobalsHotKey& link, Picture storedIcon)
    : mPlatform(platform), mHost(host), mLink(link), mIcon(std::move(storedIcon)) {}

std::string CutTipText(const std::string& ansi, TrayPlatform& platform) {
    constexpr std::size_t kMaxBytes = 63;
    std::size_t end = 0;
    while (end < ansi.size()) {
        const std::size_t width = platform.IsLeadByte(static_cast<unsigned char>(ansi[end])) ? 2 : 1;
        if (end + width > kMaxBytes) break;
        end += width;
    }
    return ansi.substr(0, std::min(end, ansi.size()));
}

void AxTrayCtl::WriteTip() {
    const std::string tip = CutTipText(mPlatform.ToAnsi(mToolTip), mPlatform);
    std::memset(mNotifyData.szTip, 0, sizeof mNotifyData.szTip);
    std::memcpy(mNotifyData.szTip, tip.data(), tip.size());
}

void AxTrayCtl::AddIcon() {
    mNotifyData.cbSize = sizeof(NotifyIconRecord);
    mNotifyData.hWnd = mPlatform.ControlWindow();
    mNotifyData.uID = static_cast<std::uint32_t>(std::floor(mRandom.Next() * 65535.0 + 1.0));
    FillRecordForAdd();
    mPlatform.ShellNotifyIcon(kNimAdd, mNotifyData);
}

void AxTrayCtl::FillRecordForAdd() {
    mNotifyData.uFlags = kNifMessage;
    if (mIcon) {
        mNotifyData.uFlags |= kNifIcon;
        mNotifyData.hIcon = mIcon->Handle();
    }
    if (!mToolTip.empty()) {
        mNotifyData.uFlags |= kNifTip;
        WriteTip();
    }
    mNotifyData.uCallbackMessage = kWmMouseMove;
}

void AxTrayCtl::Visible(bool New_Visible) {
    if (New_Visible == mVisible) return;
    mVisible = New_Visible;
    if (mVisible)
        AddIcon();
    else
        mPlatform.ShellNotifyIcon(kNimDelete, mNotifyData);
}

void AxTrayCtl::Icon(Picture New_Icon) {
    mIcon = std::move(New_Icon);
    if (!mIcon) {
        Visible(false);
    } else if (mVisible) {
        mNotifyData.uFlags = kNifIcon;
        mNotifyData.hIcon = mIcon->Handle();
        mPlatform.ShellNotifyIcon(kNimModify, mNotifyData);
    }
}

void AxTrayCtl::ToolTip(std::u16string_view New_ToolTip) {
    mToolTip = TrimSpaces(New_ToolTip);
    mNotifyData.uFlags = kNifTip;
    WriteTip();
    // Without a shown icon the record names nothing the shell holds; the next add carries the text.
    if (mVisible) mPlatform.ShellNotifyIcon(kNimModify, mNotifyData);
}

void AxTrayCtl::OnCallback(std::uintptr_t lParam) {
    // The mouse message on the icon, where a real mouse move carries its x position.
    switch (lParam & 0xFFFF) {
        case kWmLButtonUp: mHost.MouseUp(MouseButton::Left); break;
        case kWmRButtonUp: mHost.MouseUp(MouseButton::Right); break;
        default: break;
    }
}

void AxTrayCtl::OnTaskbarCreated(Picture current) {
    // Also after a first add that the shell refused: the icon was asked for.
    if (!mVisible) return;
    if (current) mIcon = std::move(current);
    // Under the identity the icon has, never a new one: a task bar that kept our icon would
    // otherwise show two, and Close would delete only the newer.
    FillRecordForAdd();
    if (mPlatform.ShellNotifyIcon(kNimAdd, mNotifyData)) return;
    // Refused: the shell still holds it; bring its picture and tip up to date instead.
    mNotifyData.uFlags &= kNifIcon | kNifTip;
    if (mNotifyData.uFlags != 0) mPlatform.ShellNotifyIcon(kNimModify, mNotifyData);
}

void AxTrayCtl::OnResized() {
    if (mResizing) return;
    mResizing = true;
    mPlatform.SetControlSize(kImage1Size, kImage1Size);
    mResizing = false;
}

void AxTrayCtl::OnDestroyed() {
    mPlatform.ShellNotifyIcon(kNimDelete, mNotifyData);
    mLink.ReleaseCalendar();
}

void AxTrayCtl::ShowMenu() {
    mPlatform.SetForegroundMainWindow();
    // With the legacy callback, a keyboard user's Enter, Space, Shift+F10 or menu key on the
    // selected icon (Windows+B, the arrows) arrives as the same right click, with the pointer
    // anywhere on the screen: unless the pointer is over the icon, the menu opens at the icon,
    // beside it. A shell that does not say where the icon is (Wine) leaves the pointer.
    const ScreenPoint cursor = mPlatform.CursorPosition();
    const std::optional<ScreenRect> icon = mPlatform.IconRect(mNotifyData.hWnd, mNotifyData.uID);
    const bool chosen = icon && !icon->Contains(cursor) ? mPlatform.TrackMenu({icon->left, icon->top}, icon)
                                                        : mPlatform.TrackMenu(cursor, std::nullopt);
    if (!chosen) GiveFocusBack();
}

void AxTrayCtl::GiveFocusBack() {
    // The keyboard focus goes back to the notification area, where a keyboard user left it. The
    // shell needs the icon's identity only; the kept record stays as the other calls left it.
    NotifyIconRecord focus;
    focus.cbSize = sizeof(NotifyIconRecord);
    focus.hWnd = mNotifyData.hWnd;
    focus.uID = mNotifyData.uID;
    mPlatform.ShellNotifyIcon(kNimSetFocus, focus);
}

void AxTrayCtl::NameHotKey() {
    const std::u16string hotKeyText = HotKeyText(mLink.Settings());
    if (hotKeyText == mHotKeyText) return;
    SetShowMenu_Shortcut_Caption(hotKeyText);
    ToolTip(ListenerToolTip(hotKeyText));
}

void AxTrayCtl::SetShowMenu_Shortcut_Caption(const std::u16string& hotKey) {
    mHotKeyText = hotKey;
    mPlatform.SetMenuCaption(MenuItem::ShowCal, u"Show Calendar\t" + mHotKeyText);
}

void AxTrayCtl::OnMenuCommand(MenuItem item) {
    switch (item) {
        case MenuItem::ShowCal: ShowCalClick(); break;
        case MenuItem::CallOption: CallOptionClick(); break;
        case MenuItem::AboutQuorvex: AboutQuorvexClick(); break;
        case MenuItem::CloseQuorvex: CloseQuorvexClick(); break;
    }
}

void AxTrayCtl::ShowCalClick() { mLink.ShowCalendarFromTray(); }

void AxTrayCtl::CallOptionClick() {
    mLink.ShowOptions();
    mLink.LoadHotKeyOptions();
    // A tooltip, menu item or Close prompt naming a hotkey that no longer works would mislead.
    NameHotKey();
}

void AxTrayCtl::AboutQuorvexClick() { mLink.ShowAboutBox(); }

void AxTrayCtl::CloseQuorvexClick() {
    const std::u16string prompt = u"Closing Quorvex Quick Launch will disable the shortcut for Quorvex (" +
                                  mHotKeyText + u").  Are you sure you want to continue?";
    if (mPlatform.ConfirmOkCancel(prompt, u"Quorvex") == ConfirmAnswer::Cancel) return;
    Visible(false);
    mPlatform.UnloadMainWindowAndEndProcess();
}

}  // namespace quorvex

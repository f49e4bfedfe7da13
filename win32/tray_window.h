// The tray control's own child window: it receives the icon's callbacks and the menu's
// commands, owns the popup menu, and carries out the control's calls into Windows.
#pragma once

#include <windows.h>

#include "ax_tray_ctl.h"
#include "unique_handle.h"

namespace quorvex::win32 {

class TrayWindow final : public TrayPlatform {
public:
    // Creates the child window of `formWindow` and the menu; the icon's callbacks, the menu's
    // commands and the window's own notifications go to `tray`. Handle() is null when the
    // window could not be made.
    TrayWindow(HINSTANCE instance, HWND formWindow, AxTrayCtl& tray);
    ~TrayWindow() override;
    TrayWindow(const TrayWindow&) = delete;
    TrayWindow& operator=(const TrayWindow&) = delete;

    HWND Handle() const { return window_; }
    HMENU Menu() const { return menu_.Get(); }
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void WindowDestroyed() { window_ = nullptr; }

    std::uintptr_t ControlWindow() override { return reinterpret_cast<std::uintptr_t>(window_); }
    bool ShellNotifyIcon(std::uint32_t message, const NotifyIconRecord& record) override;
    std::string ToAnsi(std::u16string_view text) override;
    bool IsLeadByte(unsigned char byte) override;
    void SetControlSize(int width, int height) override;
    void SetMenuCaption(MenuItem item, std::u16string_view caption) override;
    void SetForegroundMainWindow() override;
    ScreenPoint CursorPosition() override;
    std::optional<ScreenRect> IconRect(std::uintptr_t window, std::uint32_t id) override;
    bool TrackMenu(ScreenPoint at, const std::optional<ScreenRect>& avoid) override;
    ConfirmAnswer ConfirmOkCancel(std::u16string_view text, std::u16string_view title) override;
    void UnloadMainWindowAndEndProcess() override;

private:
    AxTrayCtl& tray_;
    HWND formWindow_;
    HWND window_ = nullptr;
    UniqueMenu menu_;
};

}  // namespace quorvex::win32

// What the tray control needs from Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "notify_icon_record.h"

namespace quorvex {

enum class MenuItem { ShowCal, CallOption, AboutQuorvex, CloseQuorvex };

enum class ConfirmAnswer { Ok, Cancel, NotShown };

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// Screen coordinates; right and bottom lie outside, as in a Windows RECT.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(ScreenPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

class TrayPlatform {
public:
    virtual ~TrayPlatform() = default;

    virtual std::uintptr_t ControlWindow() = 0;
    // Whether the shell carried the request out.
    virtual bool ShellNotifyIcon(std::uint32_t message, const NotifyIconRecord& record) = 0;
    // Text in the system ANSI code page, and whether a byte leads a double-byte character there.
    virtual std::string ToAnsi(std::u16string_view text) = 0;
    virtual bool IsLeadByte(unsigned char byte) = 0;
    virtual void SetControlSize(int width, int height) = 0;

    virtual void SetMenuCaption(MenuItem item, std::u16string_view caption) = 0;
    virtual void SetForegroundMainWindow() = 0;
    virtual ScreenPoint CursorPosition() = 0;
    // Where the shell shows the icon of `window` and `id`; none when it does not say.
    virtual std::optional<ScreenRect> IconRect(std::uintptr_t window, std::uint32_t id) = 0;
    // Opens the popup at `at`, kept clear of `avoid` when there is one, and returns when it
    // closes: whether an item was chosen. The chosen item arrives later as a menu command.
    virtual bool TrackMenu(ScreenPoint at, const std::optional<ScreenRect>& avoid) = 0;
    virtual ConfirmAnswer ConfirmOkCancel(std::u16string_view text, std::u16string_view title) = 0;
    // Unloads the main window and ends the process at once, before any teardown runs.
    virtual void UnloadMainWindowAndEndProcess() = 0;
};

enum class MouseButton { Left = 1, Right = 2 };

// The control's one event, a button released on the icon, handled by its host. Moves, presses
// and double clicks raise nothing: no host acts on them.
class TrayEvents {
public:
    virtual ~TrayEvents() = default;
    virtual void MouseUp(MouseButton button) = 0;
};

}  // namespace quorvex

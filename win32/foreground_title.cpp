#include "foreground_title.h"

#include <windows.h>

#include "text_conversion.h"

namespace quorvex::win32 {

std::u16string ForegroundTitle::ForegroundWindowTitle() {
    // With no foreground window Wine's GetWindowTextA writes garbage: read nothing then.
    const HWND window = GetForegroundWindow();
    if (!window) return {};
    char title[260] = {};
    GetWindowTextA(window, title, 260);
    return FromAnsi(title);
}

}  // namespace quorvex::win32

#include "foreground_window.h"

#include <stdexcept>

namespace quorvex::winebed {
namespace {

constexpr wchar_t kClass[] = L"QvxTestbedForeground";

}  // namespace

FrontWindow::FrontWindow(const std::wstring& title) {
    thread_.Run([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);  // fails harmlessly when already registered
        window_ = CreateWindowExW(0, kClass, title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    });
    if (!window_) throw std::runtime_error("could not create a foreground window");
}

FrontWindow::~FrontWindow() {
    thread_.Run([this] { DestroyWindow(window_); });
}

bool FrontWindow::BringToFront() {
    thread_.Run([this] {
        ShowWindow(window_, SW_SHOWNORMAL);
        SetForegroundWindow(window_);
    });
    return GetForegroundWindow() == window_;
}

std::wstring ForegroundTitle() {
    HWND window = GetForegroundWindow();
    // Wine writes "?4" for GetWindowText(NULL): ask only about a real window.
    if (!window || window == GetDesktopWindow()) return {};
    wchar_t buffer[512];
    const int length = GetWindowTextW(window, buffer, 512);
    return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace quorvex::winebed

#include "calendar_window.h"

#include <windows.h>

#include <commctrl.h>

namespace quorvex::substitute {
namespace {

HWND g_window = nullptr;

LRESULT CALLBACK CalendarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            HWND calendar = CreateWindowExW(0, MONTHCAL_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                                            nullptr, GetModuleHandleW(nullptr), nullptr);
            if (!calendar) return -1;
            // Fit the window around the control's natural size.
            RECT size{};
            MonthCal_GetMinReqRect(calendar, &size);
            SetWindowPos(calendar, nullptr, 0, 0, size.right, size.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            RECT frame = size;
            AdjustWindowRectEx(&frame, static_cast<DWORD>(create->style), FALSE,
                               static_cast<DWORD>(create->dwExStyle));
            // In the middle of the screen: at the top left, where Wine puts it by default, it would
            // cover Wine's tray window and the icon that opened it.
            RECT work{};
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            const int width = frame.right - frame.left;
            const int height = frame.bottom - frame.top;
            SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
                         work.top + (work.bottom - work.top - height) / 2, width, height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DESTROY:
            g_window = nullptr;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterCalendarClass() {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES};
        InitCommonControlsEx(&controls);

        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CalendarWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kCalendarWindowClass;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

}  // namespace

void ShowCalendarWindow() {
    if (!g_window) {
        if (!RegisterCalendarClass()) return;
        g_window = CreateWindowExW(0, kCalendarWindowClass, kCalendarWindowTitle,
                                   WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                   CW_USEDEFAULT, 240, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!g_window) return;
    }
    ShowWindow(g_window, IsIconic(g_window) ? SW_RESTORE : SW_SHOW);
    BringWindowToTop(g_window);
    SetForegroundWindow(g_window);
}

void CloseCalendarWindow() {
    if (g_window) DestroyWindow(g_window);
}

}  // namespace quorvex::substitute

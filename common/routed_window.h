// A window whose messages go to the C++ object that created it. The object passes itself as
// the creation parameter; from WM_NCCREATE on, the window's user data holds it and every
// message goes to its HandleMessage, until WM_NCDESTROY tells it WindowDestroyed. The few
// messages before WM_NCCREATE get the default handling, so an owner never sees a window it
// has not finished creating.
#pragma once

#include <windows.h>

namespace quorvex::win32 {

template <class Owner>
LRESULT CALLBACK RoutedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        void* owner = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!owner) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        owner->WindowDestroyed();
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return owner->HandleMessage(window, message, wParam, lParam);
}

// Registers the class (a second registration of the same class fails harmlessly) and creates
// the window routed to `owner`; null when either step fails.
template <class Owner>
HWND CreateRoutedWindow(Owner& owner, HINSTANCE instance, const wchar_t* className, HICON icon, DWORD exStyle,
                        const wchar_t* title, DWORD style, int width, int height, HWND parent) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &RoutedWindowProc<Owner>;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.lpszClassName = className;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    return CreateWindowExW(exStyle, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, width, height, parent,
                           nullptr, instance, &owner);
}

}  // namespace quorvex::win32

// A window whose messages go to the C++ object that created it, passed as the creation
// parameter and kept in the window's user data.
#pragma once

#include <windows.h>

namespace quorvex::win32 {

template <class T>
T* WindowOwner(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        void* owner = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace quorvex::win32

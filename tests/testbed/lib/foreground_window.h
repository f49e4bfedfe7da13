// A window the test puts in front, as a user switching to another application would.
#pragma once

#include "ui_thread.h"

#include <windows.h>

#include <string>

namespace quorvex::winebed {

class FrontWindow {
public:
    explicit FrontWindow(const std::wstring& title);
    ~FrontWindow();
    FrontWindow(const FrontWindow&) = delete;
    FrontWindow& operator=(const FrontWindow&) = delete;

    HWND Window() const { return window_; }
    // Shows the window and makes it the foreground window; true when it is.
    bool BringToFront();

private:
    UiThread thread_;
    HWND window_ = nullptr;
};

// The title of the foreground window; empty when there is none or it is the desktop.
std::wstring ForegroundTitle();

}  // namespace quorvex::winebed

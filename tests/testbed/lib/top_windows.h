// Top-level windows of any process in the prefix, hidden ones included.
#pragma once

#include "wait_until.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

// The title of the program's hidden main window, by which its copies find each other.
inline constexpr wchar_t kMainTitle[] = L"FormQuorvCaller";

struct WindowInfo {
    HWND window = nullptr;
    std::wstring title;
    std::wstring className;
    DWORD pid = 0;
    DWORD threadId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool visible = false;
    bool enabled = false;
    HWND owner = nullptr;
};

std::optional<WindowInfo> DescribeWindow(HWND window);

// Exact title; an empty class name matches any class.
HWND FindTopWindow(const std::wstring& title, const std::wstring& className = {});
std::optional<WindowInfo> WaitForTopWindow(const std::wstring& title, const std::wstring& className = {},
                                           milliseconds deadline = kDefaultDeadline);
bool WaitForWindowGone(HWND window, milliseconds deadline = kDefaultDeadline);

// Every top-level window; pid 0 means of any process.
std::vector<WindowInfo> ListTopWindows(DWORD pid = 0);

bool PostClose(HWND window);

}  // namespace quorvex::winebed

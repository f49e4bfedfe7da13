/*
 * Finds top-level windows of other processes and takes snapshots of them. FindTopWindow and
 * EnumWindows supply handles, and DescribeWindow turns a handle into a WindowInfo that does not
 * follow later changes. The waiting functions poll these same queries until they succeed or the
 * deadline passes.
 */
#include "top_windows.h"

namespace quorvex::winebed {
namespace {

std::wstring WindowText(HWND window) {
    wchar_t buffer[512];
    const int length = GetWindowTextW(window, buffer, 512);
    // A failed call returns 0 and gives an empty string; longer titles are cut to 511 characters.
    return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

BOOL CALLBACK Collect(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<std::vector<HWND>*>(param);
    found->push_back(window);
    return TRUE;
}

}  // namespace

std::optional<WindowInfo> DescribeWindow(HWND window) {
    // The window belongs to another process and may vanish at any moment, so a dead handle is an
    // ordinary result.
    if (!window || !IsWindow(window)) return std::nullopt;
    WindowInfo info;
    info.window = window;
    info.title = WindowText(window);
    wchar_t name[256];
    const int length = GetClassNameW(window, name, 256);
    info.className.assign(name, length > 0 ? static_cast<size_t>(length) : 0);
    info.threadId = GetWindowThreadProcessId(window, &info.pid);
    info.style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    info.exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    info.visible = IsWindowVisible(window) != FALSE;
    info.enabled = IsWindowEnabled(window) != FALSE;
    info.owner = GetWindow(window, GW_OWNER);
    return info;
}

HWND FindTopWindow(const std::wstring& title, const std::wstring& className) {
    return FindWindowW(className.empty() ? nullptr : className.c_str(), title.c_str());
}

std::optional<WindowInfo> WaitForTopWindow(const std::wstring& title, const std::wstring& className,
                                           milliseconds deadline) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindTopWindow(title, className)) != nullptr; }, deadline);
    // After a timeout found is still null, which DescribeWindow turns into nullopt.
    return DescribeWindow(found);
}

bool WaitForWindowGone(HWND window, milliseconds deadline) {
    return WaitUntil([&] { return !IsWindow(window); }, deadline);
}

std::vector<WindowInfo> ListTopWindows(DWORD pid) {
    std::vector<HWND> windows;
    // Collect only gathers handles; describing them waits until the enumeration is over.
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
    std::vector<WindowInfo> result;
    for (HWND window : windows) {
        auto info = DescribeWindow(window);
        // A window closed since the enumeration has no description and is left out.
        if (info && (pid == 0 || info->pid == pid)) result.push_back(std::move(*info));
    }
    return result;
}

bool PostClose(HWND window) {
    return PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
}

}  // namespace quorvex::winebed

#include "form_window.h"

#include "icon_picture.h"
#include "process_environment.h"
#include "resource_ids.h"
#include "text_conversion.h"
#include "routed_window.h"

#include <iterator>
#include <string>

namespace quorvex::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuorvexFormQuorvCaller";
constexpr UINT_PTR kTimer1 = 1;
// Scoped to the user's session: one listener per logged-on user.
constexpr wchar_t kRunningMarkName[] = L"Local\\QuorvexV3_SysTray.Running";

BOOL CALLBACK DestroyChild(HWND child, LPARAM) {
    DestroyWindow(child);
    return TRUE;
}

}  // namespace

FormWindow::FormWindow(HINSTANCE instance, FormQuorvCaller& form) : instance_(instance), form_(form) {
    // A tool window that is never shown: off the task list from the start, no task-bar button, no
    // system menu, no caption to drag.
    const std::wstring title(std::begin(kMainWindowTitle), std::end(kMainWindowTitle) - 1);
    window_ = CreateRoutedWindow(*this, instance, kClassName, LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP)),
                                 WS_EX_TOOLWINDOW, title.c_str(), WS_POPUP | WS_DISABLED, 0, 0, nullptr);
    if (!window_) return;
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    SetTimer(window_, kTimer1, kTimerIntervalMs, nullptr);
}

FormWindow::~FormWindow() {
    if (window_) DestroyWindow(window_);
}

LRESULT FormWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimer1) {
        form_.Timer1_Timer();
        return 0;
    }
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        form_.OnTaskbarCreated();
        return 0;
    }
    switch (message) {
        case WM_CLOSE:
            UnloadMainWindow();
            return 0;
        case WM_ENDSESSION:
            // Windows may end the process as soon as this returns: go now, as on WM_CLOSE, so
            // that no icon is left in the task bar.
            if (wParam) UnloadMainWindow();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

std::u16string FormWindow::CommandLineArguments() {
    // Everything after the program's own name, as the first argument of the command line.
    const wchar_t* p = GetCommandLineW();
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return FromWide(p);
}

bool FormWindow::AnotherCopyRunning() {
    // Creating the named object and learning whether it existed is one atomic step, so two
    // copies started together cannot both stay. The mark lasts as long as this process.
    const HANDLE mark = CreateMutexW(nullptr, FALSE, kRunningMarkName);
    const bool existed = mark && GetLastError() == ERROR_ALREADY_EXISTS;
    runningMark_.Reset(mark);
    return existed;
}

void FormWindow::ShowMessageBox(std::u16string_view text, std::u16string_view caption) {
    const std::wstring t = ToWide(text);
    const std::wstring c = ToWide(caption);
    MessageBoxW(nullptr, t.c_str(), c.c_str(), MB_OK);
}

std::uintptr_t FormWindow::FindOtherWindow(std::string_view title) {
    const std::string name(title);
    HWND found = nullptr;
    do {
        found = FindWindowExA(nullptr, found, nullptr, name.c_str());
    } while (found && found == window_);
    return reinterpret_cast<std::uintptr_t>(found);
}

void FormWindow::PostCloseRequest(std::uintptr_t window) {
    PostMessageA(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0);
}

void FormWindow::HideMainWindow() { ShowWindow(window_, SW_HIDE); }

void FormWindow::UnloadMainWindow() {
    if (!window_) return;
    // The children go first (DestroyWindow alone would tell the parent first): the tray
    // control deletes its icon and lets go of the calendar before the main window goes.
    EnumChildWindows(window_, &DestroyChild, 0);
    KillTimer(window_, kTimer1);
    DestroyWindow(window_);
}

void FormWindow::RestartTimer(unsigned milliseconds) { SetTimer(window_, kTimer1, milliseconds, nullptr); }

std::int16_t FormWindow::GetAsyncKeyState(int virtualKey) { return ::GetAsyncKeyState(virtualKey); }

LocalTime FormWindow::LocalNow() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::u16string FormWindow::ExecutableFolder() { return FromWide(win32::ExecutableFolder()); }

Picture FormWindow::LoadPicture(std::u16string_view path) { return LoadIconPicture(path); }

Picture FormWindow::ProgramIcon() { return LoadIconResourcePicture(instance_, IDI_APP); }

}  // namespace quorvex::win32

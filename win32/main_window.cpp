#include "main_window.h"

#include "icon_picture.h"
#include "resource_ids.h"
#include "text.h"
#include "tray_window.h"
#include "window_owner.h"

namespace quorvex::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuorvexFormQuorvCaller";
constexpr UINT_PTR kTimer1 = 1;
// Scoped to the user's session: one listener per logged-on user.
constexpr wchar_t kRunningMarkName[] = L"Local\\QuorvexV3_SysTray.Running";

}  // namespace

MainWindow::MainWindow(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);

    // A tool window that is never shown: no task-bar button, no system menu, no caption to drag.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"FormQuorvCaller", WS_POPUP | WS_DISABLED,
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, this);
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    SetTimer(window_, kTimer1, kTimerIntervalMs, nullptr);
}

MainWindow::~MainWindow() {
    form_ = nullptr;
    trayWindow_ = nullptr;
    if (window_) DestroyWindow(window_);
}

void MainWindow::Connect(FormQuorvCaller& form, AxTrayCtl& tray, TrayWindow& trayWindow) {
    form_ = &form;
    tray_ = &tray;
    trayWindow_ = &trayWindow;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowOwner<MainWindow>(window, message, lParam);
    if (self && message == WM_NCDESTROY) self->window_ = nullptr;
    else if (self && self->form_) return self->Handle(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimer1) {
        form_->Timer1_Timer();
        return 0;
    }
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        form_->OnTaskbarCreated();
        return 0;
    }
    switch (message) {
        case WM_CLOSE:
            UnloadMainWindow();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

std::u16string MainWindow::CommandLineArguments() {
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
    return Utf16(p);
}

void MainWindow::RemoveFromTaskList() {
    const LONG_PTR exStyle = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    SetWindowLongPtrW(window_, GWL_EXSTYLE, (exStyle | WS_EX_TOOLWINDOW) & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW));
}

bool MainWindow::AnotherCopyRunning() {
    // Creating the named object and learning whether it existed is one atomic step, so two
    // copies started together cannot both stay. The mark lasts as long as this process.
    const HANDLE mark = CreateMutexW(nullptr, FALSE, kRunningMarkName);
    const bool existed = mark && GetLastError() == ERROR_ALREADY_EXISTS;
    runningMark_.reset(mark);
    return existed;
}

void MainWindow::ShowMessageBox(std::u16string_view text, std::u16string_view caption) {
    const std::wstring t = Wide(text);
    const std::wstring c = Wide(caption);
    MessageBoxW(nullptr, t.c_str(), c.c_str(), MB_OK);
}

std::uintptr_t MainWindow::FindOtherWindow(std::string_view title) {
    const std::string name(title);
    HWND found = nullptr;
    do {
        found = FindWindowExA(nullptr, found, nullptr, name.c_str());
    } while (found && found == window_);
    return reinterpret_cast<std::uintptr_t>(found);
}

void MainWindow::PostCloseRequest(std::uintptr_t window) {
    PostMessageA(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0);
}

void MainWindow::HideMainWindow() { ShowWindow(window_, SW_HIDE); }

void MainWindow::UnloadMainWindow() {
    // The children go first: the tray control deletes its icon and lets go of the calendar.
    if (trayWindow_) trayWindow_->Destroy();
    if (!window_) return;
    KillTimer(window_, kTimer1);
    DestroyWindow(window_);
}

void MainWindow::SetTimerInterval(unsigned milliseconds) {
    timerInterval_ = milliseconds;
    SetTimer(window_, kTimer1, timerInterval_, nullptr);
}

void MainWindow::EnableTimer() { SetTimer(window_, kTimer1, timerInterval_, nullptr); }

std::int16_t MainWindow::GetAsyncKeyState(int virtualKey) { return ::GetAsyncKeyState(virtualKey); }

LocalTime MainWindow::LocalNow() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::u16string MainWindow::ExecutableFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    // The root of a drive keeps its backslash, as "C:\".
    path.resize(slash == 2 && path[1] == L':' ? slash + 1 : slash);
    return Utf16(path);
}

Picture MainWindow::LoadPicture(std::u16string_view path) { return LoadIconPicture(path); }

}  // namespace quorvex::win32

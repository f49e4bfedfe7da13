// The comparator for the idle and start-up benchmarks: the program's hidden window and 110 ms
// timer, with nothing but the shortcut's five key-state queries per tick (or, with --empty,
// nothing at all); with --icon FILE, also a tray icon loaded from FILE at the small-icon size,
// as a bare tray program would show it. Ends on WM_CLOSE to its window, titled "QvxBareTimer".
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

namespace {

constexpr wchar_t kClassName[] = L"QvxBareTimer";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerIntervalMs = 110;

bool emptyHandler = false;
NOTIFYICONDATAW trayIcon{};
volatile SHORT keySink = 0;  // keeps the queries' results alive

void PollKeys() {
    // The same queries, in the same order, as the program makes with both shortcuts enabled.
    const SHORT ctrl = GetAsyncKeyState(VK_CONTROL);
    const SHORT shift = GetAsyncKeyState(VK_SHIFT);
    const SHORT c1 = GetAsyncKeyState('C');
    const SHORT win = GetAsyncKeyState(VK_LWIN);
    const SHORT c2 = GetAsyncKeyState('C');
    keySink = static_cast<SHORT>((ctrl & shift & c1) | (win & c2));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kTimerId && !emptyHandler) PollKeys();
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            if (trayIcon.hWnd) Shell_NotifyIconW(NIM_DELETE, &trayIcon);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    emptyHandler = commandLine && std::strstr(commandLine, "--empty") != nullptr;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc)) return 1;

    // Like the program's main window: a tool window that is never shown.
    const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"QvxBareTimer", WS_POPUP | WS_DISABLED,
                                        CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    SetTimer(window, kTimerId, kTimerIntervalMs, nullptr);

    if (const char* icon = commandLine ? std::strstr(commandLine, "--icon ") : nullptr) {
        const std::string path(icon + 7);
        const std::wstring file(path.begin(), path.end());  // ASCII paths only
        trayIcon.cbSize = sizeof trayIcon;
        trayIcon.hWnd = window;
        trayIcon.uID = 1;
        trayIcon.uFlags = NIF_ICON | NIF_TIP;
        trayIcon.hIcon = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), LR_LOADFROMFILE));
        lstrcpynW(trayIcon.szTip, L"QvxBareTimer", ARRAYSIZE(trayIcon.szTip));
        Shell_NotifyIconW(NIM_ADD, &trayIcon);
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

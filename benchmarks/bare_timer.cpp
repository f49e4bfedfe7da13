// The comparator for the idle and start-up benchmarks: the program's hidden window and 110 ms
// timer, with nothing but the shortcut's five key-state queries per tick (or, with --empty,
// nothing at all); with --icon FILE, also a tray icon loaded from FILE at the small-icon size,
// as a bare tray program would show it; with --day-icons too, the picture follows the local day
// (quorvexN.ico beside FILE, loaded, shown, the old one destroyed), the program's daily work
// without the program, for the soak. Ends on WM_CLOSE to its window, titled "QvxBareTimer".
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

namespace {

constexpr wchar_t kClassName[] = L"QvxBareTimer";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerIntervalMs = 110;

bool emptyHandler = false;
bool dayIcons = false;
std::wstring iconFolder;
WORD iconDay = 0;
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

void FollowTheDay() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    if (now.wDay == iconDay) return;
    iconDay = now.wDay;
    const std::wstring file = iconFolder + L"quorvex" + std::to_wstring(now.wDay) + L".ico";
    const HICON old = trayIcon.hIcon;
    trayIcon.hIcon = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), LR_LOADFROMFILE));
    Shell_NotifyIconW(NIM_MODIFY, &trayIcon);
    if (old) DestroyIcon(old);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kTimerId && !emptyHandler) PollKeys();
            if (wParam == kTimerId && dayIcons && trayIcon.hWnd) FollowTheDay();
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
    dayIcons = commandLine && std::strstr(commandLine, "--day-icons") != nullptr;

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
        std::string path(icon + 7);
        path = path.substr(0, path.find(" --"));  // the options after it
        const std::wstring file(path.begin(), path.end());  // ASCII paths only
        iconFolder = file.substr(0, file.find_last_of(L"\\/") + 1);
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

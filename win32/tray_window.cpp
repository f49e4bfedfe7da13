#include "tray_window.h"

#include <shellapi.h>

#include "notify_icon.h"
#include "text_conversion.h"
#include "routed_window.h"

namespace quorvex::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuorvexTrayControl";

// Menu command ids are the items' positions plus one.
constexpr UINT CommandId(MenuItem item) { return static_cast<UINT>(item) + 1; }
constexpr UINT kFirstCommand = CommandId(MenuItem::ShowCal);
constexpr UINT kLastCommand = CommandId(MenuItem::CloseQuorvex);

static_assert(kNimSetFocus == NIM_SETFOCUS);

}  // namespace

TrayWindow::TrayWindow(HINSTANCE instance, HWND formWindow, AxTrayCtl& tray)
    : tray_(tray), formWindow_(formWindow) {
    menu_.Reset(CreatePopupMenu());
    AppendMenuW(menu_.Get(), MF_STRING, CommandId(MenuItem::ShowCal), L"Show Calendar");
    AppendMenuW(menu_.Get(), MF_STRING, CommandId(MenuItem::CallOption), L"Options...");
    AppendMenuW(menu_.Get(), MF_STRING, CommandId(MenuItem::AboutQuorvex), L"About Quorvex");
    AppendMenuW(menu_.Get(), MF_STRING, CommandId(MenuItem::CloseQuorvex), L"Close Quorvex");
    if (!formWindow) return;
    window_ = CreateRoutedWindow(*this, instance, kClassName, nullptr, 0, L"", WS_CHILD, AxTrayCtl::kImage1Size,
                                 AxTrayCtl::kImage1Size, formWindow);
}

TrayWindow::~TrayWindow() {
    if (window_) DestroyWindow(window_);  // WM_DESTROY runs the control's teardown
}

LRESULT TrayWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            // The shell's callback (no NIM_SETVERSION: the mouse message is lParam's low word);
            // the window lies on a hidden parent, so no real mouse moves.
            tray_.OnCallback(static_cast<std::uintptr_t>(lParam));
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == 0 && LOWORD(wParam) >= kFirstCommand && LOWORD(wParam) <= kLastCommand)
                tray_.OnMenuCommand(static_cast<MenuItem>(LOWORD(wParam) - kFirstCommand));
            return 0;
        case WM_SIZE:
            tray_.OnResized();
            return 0;
        case WM_DESTROY:
            tray_.OnDestroyed();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool TrayWindow::ShellNotifyIcon(std::uint32_t message, const NotifyIconRecord& record) {
    return win32::ShellNotifyIcon(message, record);
}

std::string TrayWindow::ToAnsi(std::u16string_view text) { return win32::ToAnsi(text); }

bool TrayWindow::IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

void TrayWindow::SetControlSize(int width, int height) {
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TrayWindow::SetMenuCaption(MenuItem item, std::u16string_view caption) {
    const std::wstring text = ToWide(caption);
    ModifyMenuW(menu_.Get(), CommandId(item), MF_BYCOMMAND | MF_STRING, CommandId(item), text.c_str());
}

void TrayWindow::SetForegroundMainWindow() {
    // A popup menu of a window that is not in the foreground does not close when the user
    // clicks elsewhere; the hidden main window takes the foreground for it.
    SetForegroundWindow(formWindow_);
}

ScreenPoint TrayWindow::CursorPosition() {
    POINT cursor{};
    GetCursorPos(&cursor);
    return {cursor.x, cursor.y};
}

std::optional<ScreenRect> TrayWindow::IconRect(std::uintptr_t window, std::uint32_t id) {
    NOTIFYICONIDENTIFIER icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = reinterpret_cast<HWND>(window);
    icon.uID = id;
    RECT place{};
    // Windows 7 and later; Wine 8 answers E_NOTIMPL.
    if (Shell_NotifyIconGetRect(&icon, &place) != S_OK) return std::nullopt;
    return ScreenRect{place.left, place.top, place.right, place.bottom};
}

bool TrayWindow::TrackMenu(ScreenPoint at, const std::optional<ScreenRect>& avoid) {
    TPMPARAMS beside{};
    beside.cbSize = sizeof beside;
    if (avoid) beside.rcExclude = {avoid->left, avoid->top, avoid->right, avoid->bottom};
    // No WM_NULL afterwards (the old workaround for a menu that would not reopen at the next
    // click on Windows 95): with the main window in the foreground first the menu closes and
    // reopens as it should, and nothing else is to happen after it.
    const UINT flags = TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | (avoid ? TPM_VERTICAL : 0);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuEx(menu_.Get(), flags, at.x, at.y, window_, avoid ? &beside : nullptr));
    // The command goes as the menu itself would send it: posted, once the menu has closed.
    if (chosen) PostMessageW(window_, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen != 0;
}

ConfirmAnswer TrayWindow::ConfirmOkCancel(std::u16string_view text, std::u16string_view title) {
    const std::wstring t = ToWide(text);
    const std::wstring c = ToWide(title);
    switch (MessageBoxW(nullptr, t.c_str(), c.c_str(), MB_OKCANCEL)) {
        case IDCANCEL: return ConfirmAnswer::Cancel;
        case 0: return ConfirmAnswer::NotShown;
        default: return ConfirmAnswer::Ok;
    }
}

void TrayWindow::UnloadMainWindowAndEndProcess() {
    // Ends here on purpose: no teardown runs and the calendar application gets no Detach.
    ExitProcess(0);
}

}  // namespace quorvex::win32

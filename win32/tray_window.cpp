#include "tray_window.h"

#include "notify_icon.h"
#include "text.h"
#include "window_owner.h"

namespace quorvex::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuorvexTrayControl";

// Menu command ids are the items' positions plus one.
constexpr UINT CommandId(MenuItem item) { return static_cast<UINT>(item) + 1; }

void RegisterClassOnce(HINSTANCE instance, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);  // fails harmlessly when already registered
}

}  // namespace

TrayWindow::TrayWindow(HINSTANCE instance, HWND mainWindow) : mainWindow_(mainWindow) {
    RegisterClassOnce(instance, &WindowProc);
    window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD, 0, 0, AxTrayCtl::kImage1Size, AxTrayCtl::kImage1Size,
                              mainWindow, nullptr, instance, this);
    menu_.reset(CreatePopupMenu());
    AppendMenuW(menu_.get(), MF_STRING, CommandId(MenuItem::ShowCal), L"Show Calendar");
    AppendMenuW(menu_.get(), MF_STRING, CommandId(MenuItem::CallOption), L"Options...");
    AppendMenuW(menu_.get(), MF_STRING, CommandId(MenuItem::AboutQuorvex), L"About Quorvex");
    AppendMenuW(menu_.get(), MF_STRING, CommandId(MenuItem::CloseQuorvex), L"Close Quorvex");
}

TrayWindow::~TrayWindow() {
    // The control may already be gone: a window still alive here is only taken down.
    control_ = nullptr;
    Destroy();
}

void TrayWindow::Destroy() {
    if (window_) DestroyWindow(window_);  // WM_DESTROY runs the control's teardown
}

LRESULT CALLBACK TrayWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowOwner<TrayWindow>(window, message, lParam);
    if (self && message == WM_NCDESTROY) self->window_ = nullptr;
    else if (self && self->control_) return self->Handle(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TrayWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            // The shell's callback: the mouse message on the icon sits where x would.
            control_->OnCallback(static_cast<std::uintptr_t>(lParam));
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == 0 && LOWORD(wParam) >= 1 && LOWORD(wParam) <= 4)
                control_->OnMenuCommand(static_cast<MenuItem>(LOWORD(wParam) - 1));
            return 0;
        case WM_SIZE:
            control_->OnResized();
            return 0;
        case WM_DESTROY:
            control_->OnDestroyed();
            control_ = nullptr;
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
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
    const std::wstring text = Wide(caption);
    ModifyMenuW(menu_.get(), CommandId(item), MF_BYCOMMAND | MF_STRING, CommandId(item), text.c_str());
}

void TrayWindow::SetForegroundMainWindow() { SetForegroundWindow(mainWindow_); }

void TrayWindow::TrackMenuAtCursor() {
    POINT cursor{};
    GetCursorPos(&cursor);
    TrackPopupMenu(menu_.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window_, nullptr);
}

ConfirmAnswer TrayWindow::ConfirmOkCancel(std::u16string_view text, std::u16string_view title) {
    const std::wstring t = Wide(text);
    const std::wstring c = Wide(title);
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

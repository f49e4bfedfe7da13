#include "installer_window.h"

#include "wait_until.h"

namespace quorvex::winebed {
namespace {

// The installer's own control id.
constexpr int kBrandingId = 1028;

// Controls of another process answer WM_GETTEXT; GetWindowText reads only captions there.
std::wstring ControlText(HWND control) {
    wchar_t text[1024] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                             5000, &copied))
        return {};
    return text;
}

BOOL CALLBACK CollectText(HWND control, LPARAM texts) {
    reinterpret_cast<std::vector<std::pair<HWND, std::wstring>>*>(texts)->emplace_back(control, ControlText(control));
    return TRUE;
}

std::vector<std::pair<HWND, std::wstring>> Controls(HWND window) {
    std::vector<std::pair<HWND, std::wstring>> controls;
    EnumChildWindows(window, CollectText, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

}  // namespace

std::wstring InstallerWindow::BrandingText() const {
    std::wstring text = ControlText(GetDlgItem(window_, kBrandingId));
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

std::vector<std::wstring> InstallerWindow::Texts() const {
    std::vector<std::wstring> texts;
    for (const auto& [control, text] : Controls(window_)) texts.push_back(text);
    return texts;
}

std::optional<HWND> InstallerWindow::Control(const std::wstring& text) const {
    for (const auto& [control, shown] : Controls(window_))
        if (shown == text) return control;
    return std::nullopt;
}

// Pages are dialogs of their own inside the window; the one shown is visible.
HWND InstallerWindow::Page() const {
    for (HWND page = FindWindowExW(window_, nullptr, L"#32770", nullptr); page;
         page = FindWindowExW(window_, page, L"#32770", nullptr))
        if (IsWindowVisible(page)) return page;
    return nullptr;
}

bool InstallerWindow::Next() const {
    const HWND before = Page();
    Press(IDOK);
    return WaitUntil([&] {
        const HWND now = Page();
        return now && now != before;
    });
}

void InstallerWindow::Finish() const { Press(IDOK); }

void InstallerWindow::Cancel() const { Press(IDCANCEL); }

void InstallerWindow::Press(int button) const {
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window_, button)));
}

}  // namespace quorvex::winebed

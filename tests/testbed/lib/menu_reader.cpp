#include "menu_reader.h"

#include "keyboard.h"
#include "menu_hook_protocol.h"
#include "text_and_paths.h"

#include <cwchar>
#include <stdexcept>

namespace quorvex::winebed {
namespace {

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator, std::size_t maxParts) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const auto end = text.find(separator, start);
        if (end == std::wstring::npos) break;
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::uint64_t Hex(const std::wstring& text) {
    return std::wcstoull(text.c_str(), nullptr, 16);
}

BOOL CALLBACK FindVisibleMenu(HWND window, LPARAM param) {
    wchar_t name[16];
    if (IsWindowVisible(window) && GetClassNameW(window, name, 16) && wcscmp(name, L"#32768") == 0) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring DefaultHookPath() {
    if (auto named = EnvironmentValue(L"QVX_MENUHOOK_DLL"); named && !named->empty()) return ToWindowsPath(*named);
    return win32::ExecutableFolder() + L"\\qvx_menuhook.dll";
}

}  // namespace

std::optional<std::size_t> PopupMenu::IndexOf(const std::wstring& text) const {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].text == text) return i;
    return std::nullopt;
}

std::optional<PopupMenu> ParseMenuRecord(const std::wstring& text) {
    auto lines = Split(text, L'\n', SIZE_MAX);
    if (lines.empty()) return std::nullopt;
    const auto head = Split(lines[0], L'\t', 3);
    if (head.size() != 3) return std::nullopt;
    PopupMenu menu;
    menu.pid = static_cast<DWORD>(std::wcstoul(head[0].c_str(), nullptr, 10));
    menu.owner = Hex(head[1]);
    menu.menu = Hex(head[2]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const auto fields = Split(lines[i], L'\t', 5);  // the text may hold a tab itself
        if (fields.size() != 5) return std::nullopt;
        MenuItem item;
        item.id = static_cast<UINT>(std::wcstoul(fields[0].c_str(), nullptr, 10));
        item.type = static_cast<UINT>(Hex(fields[1]));
        item.state = static_cast<UINT>(Hex(fields[2]));
        item.opensSubmenu = fields[3] == L"1";
        item.text = fields[4];
        menu.items.push_back(std::move(item));
    }
    return menu;
}

MenuReader::MenuReader(const std::wstring& hookDll) {
    const std::wstring path = hookDll.empty() ? DefaultHookPath() : hookDll;
    thread_.Run([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &MenuReader::SinkProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kMenuSinkClass;
        RegisterClassW(&wc);  // fails harmlessly when already registered
        // A hidden top-level window, not a message-only one: the hook finds it with FindWindow.
        sink_ = CreateWindowExW(WS_EX_TOOLWINDOW, kMenuSinkClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
        module_ = LoadLibraryW(path.c_str());
        if (!sink_ || !module_) return;
        auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module_, kMenuHookProcName)));
        // Installed from this thread, so it lasts as long as the reader does.
        if (proc) hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, proc, module_, 0);
    });
    if (!hook_) {
        Release();
        throw std::runtime_error("cannot hook popup menus with " + Narrow(path));
    }
}

MenuReader::~MenuReader() {
    Release();
}

void MenuReader::Release() {
    thread_.Run([this] {
        if (hook_) UnhookWindowsHookEx(hook_);
        if (sink_) DestroyWindow(sink_);
        if (module_) FreeLibrary(module_);
        hook_ = nullptr;
        sink_ = nullptr;
        module_ = nullptr;
    });
}

LRESULT CALLBACK MenuReader::SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MenuReader*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_COPYDATA && lParam) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data->dwData != kMenuRecordTag || !data->lpData) return FALSE;
        const std::wstring text(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        auto menu = ParseMenuRecord(text);
        if (!menu) return FALSE;
        std::lock_guard lock(self->mutex_);
        self->menus_.push_back(std::move(*menu));
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<PopupMenu> MenuReader::Menus() const {
    std::lock_guard lock(mutex_);
    return menus_;
}

std::size_t MenuReader::MenuCount() const {
    std::lock_guard lock(mutex_);
    return menus_.size();
}

std::optional<PopupMenu> MenuReader::WaitForMenu(std::size_t from, milliseconds deadline) const {
    std::optional<PopupMenu> found;
    WaitUntil(
        [&] {
            std::lock_guard lock(mutex_);
            if (menus_.size() <= from) return false;
            found = menus_[from];
            return true;
        },
        deadline);
    return found;
}

HWND FindOpenMenu() {
    HWND found = nullptr;
    EnumWindows(FindVisibleMenu, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool WaitForOpenMenu(milliseconds deadline) {
    return WaitUntil([] { return FindOpenMenu() != nullptr; }, deadline);
}

bool WaitForNoOpenMenu(milliseconds deadline) {
    return WaitUntil([] { return FindOpenMenu() == nullptr; }, deadline);
}

bool ChooseMenuItem(const PopupMenu& menu, std::size_t index) {
    if (index >= menu.items.size() || menu.items[index].IsSeparator()) return false;
    HWND window = FindOpenMenu();
    if (!window) return false;
    for (std::size_t i = 0; i <= index; ++i)
        if (!menu.items[i].IsSeparator() && !PostKeyPress(window, VK_DOWN)) return false;
    return PostKeyPress(window, VK_RETURN);
}

bool DismissMenu() {
    HWND window = FindOpenMenu();
    return window && PostKeyPress(window, VK_ESCAPE);
}

}  // namespace quorvex::winebed

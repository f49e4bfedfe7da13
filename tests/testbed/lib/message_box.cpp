#include "message_box.h"

#include "keyboard.h"
#include "top_windows.h"

#include <algorithm>

namespace quorvex::winebed {
namespace {

constexpr wchar_t kDialogClass[] = L"#32770";
constexpr int kMessageTextId = 0xFFFF;

std::wstring ControlText(HWND control) {
    wchar_t buffer[2048];
    DWORD_PTR length = 0;
    // WM_GETTEXT reaches the control even in another process, unlike GetWindowText.
    if (!SendMessageTimeoutW(control, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                             5000, &length))
        return {};
    return std::wstring(buffer, std::min<size_t>(length, 2047));
}

BOOL CALLBACK CollectButton(HWND child, LPARAM param) {
    auto* buttons = reinterpret_cast<std::vector<DialogButton>*>(param);
    wchar_t name[32];
    if (GetClassNameW(child, name, 32) && CompareStringOrdinal(name, -1, L"Button", -1, TRUE) == CSTR_EQUAL) {
        DialogButton button;
        button.id = GetDlgCtrlID(child);
        button.text = ControlText(child);
        button.enabled = IsWindowEnabled(child) != FALSE;
        button.visible = IsWindowVisible(child) != FALSE;
        buttons->push_back(std::move(button));
    }
    return TRUE;
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(param);
    wchar_t name[32];
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == found->first && GetClassNameW(window, name, 32) && wcscmp(name, kDialogClass) == 0)
        found->second.push_back(window);
    return TRUE;
}

}  // namespace

const DialogButton* MessageBoxInfo::Button(int id) const {
    for (const auto& button : buttons)
        if (button.id == id) return &button;
    return nullptr;
}

std::optional<MessageBoxInfo> ReadMessageBox(HWND box) {
    const auto window = DescribeWindow(box);
    if (!window) return std::nullopt;
    MessageBoxInfo info;
    info.window = box;
    info.pid = window->pid;
    info.caption = window->title;
    info.style = window->style;
    info.exStyle = window->exStyle;
    info.owner = window->owner;
    if (HWND text = GetDlgItem(box, kMessageTextId)) info.text = ControlText(text);
    EnumChildWindows(box, CollectButton, reinterpret_cast<LPARAM>(&info.buttons));
    return info;
}

std::optional<MessageBoxInfo> FindMessageBox(const std::wstring& caption) {
    HWND box = FindWindowW(kDialogClass, caption.c_str());
    return box ? ReadMessageBox(box) : std::nullopt;
}

std::optional<MessageBoxInfo> WaitForMessageBox(const std::wstring& caption, milliseconds deadline) {
    std::optional<MessageBoxInfo> found;
    // Wait until the box has its buttons: it becomes findable before its controls exist.
    WaitUntil([&] { return (found = FindMessageBox(caption)) && !found->buttons.empty(); }, deadline);
    return found;
}

std::vector<MessageBoxInfo> ListDialogs(DWORD pid) {
    std::pair<DWORD, std::vector<HWND>> found{pid, {}};
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&found));
    std::vector<MessageBoxInfo> result;
    for (HWND box : found.second)
        if (auto info = ReadMessageBox(box)) result.push_back(std::move(*info));
    return result;
}

bool PressDialogButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    if (!button) return false;  // a box without that button cannot be answered with it
    return PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != FALSE;
}

bool SendEscapeTo(HWND box) {
    HWND target = GetDlgItem(box, IDCANCEL);
    if (!target) target = box;
    return PostKeyPress(target, VK_ESCAPE);
}

}  // namespace quorvex::winebed

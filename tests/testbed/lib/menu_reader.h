// Popup menus of any process: their items (read inside the owner's process by the hook DLL
// qvx_menuhook.dll as each menu is about to open), and choosing or dismissing them by keys.
#pragma once

#include "ui_thread.h"
#include "wait_until.h"

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

struct MenuItem {
    UINT id = 0;
    UINT type = 0;   // MFT_*
    UINT state = 0;  // MFS_*
    bool opensSubmenu = false;
    std::wstring text;  // with its '&' and any "\t<accelerator>"

    bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
    bool IsChecked() const { return (state & MFS_CHECKED) != 0; }
    bool IsDisabled() const { return (state & MFS_DISABLED) != 0; }
    bool IsDefault() const { return (state & MFS_DEFAULT) != 0; }
};

struct PopupMenu {
    DWORD pid = 0;
    std::uint64_t owner = 0;  // the owner window's handle value
    std::uint64_t menu = 0;
    std::vector<MenuItem> items;

    // The index of the first item with this text (as the menu shows it, '&' included).
    std::optional<std::size_t> IndexOf(const std::wstring& text) const;
};

class MenuReader {
public:
    // hookDll: the path of qvx_menuhook.dll; by default the one QVX_MENUHOOK_DLL names, else
    // the one beside the running program.
    explicit MenuReader(const std::wstring& hookDll = {});
    ~MenuReader();
    MenuReader(const MenuReader&) = delete;
    MenuReader& operator=(const MenuReader&) = delete;

    std::vector<PopupMenu> Menus() const;
    std::size_t MenuCount() const;
    // The first menu reported at or after index `from`.
    std::optional<PopupMenu> WaitForMenu(std::size_t from = 0, milliseconds deadline = kDefaultDeadline) const;

private:
    void Release();
    static LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    UiThread thread_;
    HMODULE module_ = nullptr;
    HHOOK hook_ = nullptr;
    HWND sink_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<PopupMenu> menus_;
};

// Parses what the hook DLL sends; nothing for a malformed record.
std::optional<PopupMenu> ParseMenuRecord(const std::wstring& text);

// The open popup menu's window (class #32768), or null.
HWND FindOpenMenu();
bool WaitForOpenMenu(milliseconds deadline = kDefaultDeadline);
bool WaitForNoOpenMenu(milliseconds deadline = kDefaultDeadline);

// Moves the highlight from the top with Down (which skips separators) to the item and presses
// Enter, as a user would in a menu opened by the mouse, where nothing is highlighted yet.
bool ChooseMenuItem(const PopupMenu& menu, std::size_t index);
// Escape: the menu closes without a command.
bool DismissMenu();

}  // namespace quorvex::winebed

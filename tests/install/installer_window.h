// The installer's window as a user sees it, read and driven from another process: the texts of
// its controls, the page shown, the Next/Install/Finish and Cancel buttons.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

class InstallerWindow {
public:
    explicit InstallerWindow(HWND window) : window_(window) {}

    // The text at the bottom of the window.
    std::wstring BrandingText() const;
    // The texts of every control, on the page shown and around it.
    std::vector<std::wstring> Texts() const;
    // The control showing exactly this text.
    std::optional<HWND> Control(const std::wstring& text) const;
    // The dialog of the page shown; a new one with every page.
    HWND Page() const;
    // Presses the default button (Next, Install or Finish) and waits for the next page.
    bool Next() const;
    // Presses it on the last page.
    void Finish() const;
    // Presses Cancel.
    void Cancel() const;

private:
    void Press(int button) const;

    HWND window_;
};

}  // namespace quorvex::winebed

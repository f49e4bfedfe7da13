// Message boxes (and other dialogs) of any process: read them, answer them.
#pragma once

#include "wait_until.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

struct DialogButton {
    int id = 0;  // IDOK, IDCANCEL, IDYES...
    std::wstring text;
    bool enabled = false;
    bool visible = false;
};

struct MessageBoxInfo {
    HWND window = nullptr;
    DWORD pid = 0;
    std::wstring caption;
    std::wstring text;  // the static control with id 0xFFFF
    std::vector<DialogButton> buttons;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;

    const DialogButton* Button(int id) const;
};

std::optional<MessageBoxInfo> ReadMessageBox(HWND box);
// A dialog window (class #32770) with this caption.
std::optional<MessageBoxInfo> FindMessageBox(const std::wstring& caption);
std::optional<MessageBoxInfo> WaitForMessageBox(const std::wstring& caption,
                                                milliseconds deadline = kDefaultDeadline);
// Every dialog window of a process.
std::vector<MessageBoxInfo> ListDialogs(DWORD pid);

// Presses a button as a click would: the dialog gets WM_COMMAND(id, BN_CLICKED). False when the
// dialog has no such button.
bool PressDialogButton(HWND box, int id);
// Escape, as the keyboard gives it to the box's modal loop.
bool SendEscapeTo(HWND box);

}  // namespace quorvex::winebed

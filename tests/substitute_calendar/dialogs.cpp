#include "dialogs.h"

#include "substitute_resources.h"

#include <windows.h>

namespace quorvex::substitute {
namespace {

struct OptionBox {
    int control;
    bool CalendarOptions::*field;
};

constexpr OptionBox kOptionBoxes[] = {
    {IDC_OPTION_CTRL_SHIFT_C, &CalendarOptions::ctrlShiftC},
    {IDC_OPTION_WINDOWS_C, &CalendarOptions::windowsC},
    {IDC_OPTION_SHOW_IN_TRAY, &CalendarOptions::showInTray},
};

INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            const auto* options = reinterpret_cast<const CalendarOptions*>(lParam);
            for (const auto& box : kOptionBoxes)
                CheckDlgButton(dialog, box.control, options->*box.field ? BST_CHECKED : BST_UNCHECKED);
            SetForegroundWindow(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                auto* options = reinterpret_cast<CalendarOptions*>(GetWindowLongPtrW(dialog, DWLP_USER));
                for (const auto& box : kOptionBoxes)
                    options->*box.field = IsDlgButtonChecked(dialog, box.control) == BST_CHECKED;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetForegroundWindow(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

bool RunOptionsDialog(CalendarOptions& options) {
    CalendarOptions chosen = options;
    const INT_PTR answer = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_OPTIONS), nullptr,
                                           OptionsDialogProc, reinterpret_cast<LPARAM>(&chosen));
    if (answer != IDOK) return false;
    options = chosen;
    return true;
}

void RunAboutDialog() {
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), nullptr, AboutDialogProc, 0);
}

}  // namespace quorvex::substitute

// Resource and control ids, shared by the resource script and the code.
// Tests drive the dialogs through these control ids (OK is IDOK = 1, Cancel IDCANCEL = 2).
#pragma once

#define IDD_OPTIONS 100
#define IDD_ABOUT 101

#define IDC_OPTION_CTRL_SHIFT_C 1001
#define IDC_OPTION_WINDOWS_C 1002
#define IDC_OPTION_SHOW_IN_TRAY 1003

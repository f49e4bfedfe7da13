// The options the calendar application keeps in the per-user settings store
// (HKCU\Software\VB and VBA Program Settings\Quorvex\FormCalOptions).
#pragma once

#include "test_switches.h"

namespace quorvex::substitute {

struct CalendarOptions {
    bool ctrlShiftC = false;  // OptionCtrlShiftC, stored "True"/"False"
    bool windowsC = false;    // OptionWindowsC, stored "True"/"False"
    bool showInTray = false;  // CheckShowInSystemTray, stored "1"/"0"
};

// A missing value counts as the listener's default (Ctrl+Shift+C and the tray on, Windows+C
// off); an unreadable one as off.
CalendarOptions LoadCalendarOptions();

bool SaveCalendarOptions(const CalendarOptions& options);

// Stores texts as given, for the three option keys only; other names are ignored.
bool SaveOptionTexts(const NamedTexts& texts);

}  // namespace quorvex::substitute

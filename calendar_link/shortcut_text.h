// How the listener names its shortcut to the user: in the tray menu, the tooltip and the Close
// prompt.
#pragma once

#include <string>

#include "settings.h"

namespace quorvex {

// "Ctrl-Shift-C" unless OptionCtrlShiftC reads as False; "Windows Key-C" then.
std::u16string ShortcutText(SettingsStore& settings);

// The icon's tooltip for a shortcut text.
std::u16string ListenerToolTip(const std::u16string& shortcut);

}  // namespace quorvex

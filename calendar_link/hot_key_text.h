// How the listener names its hotkey to the user: in the tray menu, the tooltip and the Close
// prompt.
#pragma once

#include <string>

#include "settings.h"

namespace quorvex {

// "Ctrl-Shift-C" unless OptionCtrlShiftC reads as False; "Windows Key-C" then. A read of its own,
// not the link's switch: a value that is no boolean is named Ctrl-Shift-C, as a missing one is,
// while LoadHotKeyOptions leaves the switch as it was.
std::u16string HotKeyText(SettingsStore& settings);

// The icon's tooltip for a hotkey text.
std::u16string ListenerToolTip(const std::u16string& hotKeyText);

}  // namespace quorvex

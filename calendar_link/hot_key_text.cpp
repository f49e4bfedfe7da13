#include "hot_key_text.h"

#include "setting_conversions.h"

namespace quorvex {

std::u16string HotKeyText(SettingsStore& settings) {
    const auto ctrlShiftC = ReadBoolean(settings, kKeyOptionCtrlShiftC, true);
    return (!ctrlShiftC || *ctrlShiftC) ? u"Ctrl-Shift-C" : u"Windows Key-C";
}

std::u16string ListenerToolTip(const std::u16string& hotKeyText) {
    return u"Quorvex Quick Launch and hotkey listener (" + hotKeyText + u")";
}

}  // namespace quorvex

// The listener's view of the per-user settings store that the calendar application writes.
#pragma once

#include <string>
#include <string_view>

namespace quorvex {

struct SettingText {
    enum class State { Missing, Text, Unconvertible };
    State state = State::Missing;
    std::u16string text;
};

// Application "Quorvex", section "FormCalOptions".
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual SettingText ReadSetting(std::u16string_view key) = 0;
};

inline constexpr char16_t kKeyCheckShowInSystemTray[] = u"CheckShowInSystemTray";
inline constexpr char16_t kKeyOptionCtrlShiftC[] = u"OptionCtrlShiftC";
inline constexpr char16_t kKeyOptionWindowsC[] = u"OptionWindowsC";

}  // namespace quorvex

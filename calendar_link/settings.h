// The listener's view of the per-user settings store that the calendar application writes.
#pragma once

#include <string_view>

#include "calendar_ids.h"
#include "setting_text.h"

namespace quorvex {

// The calendar application's options (see calendar_ids.h for where they live).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual SettingText ReadSetting(std::u16string_view key) = 0;
};

}  // namespace quorvex

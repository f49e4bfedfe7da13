#pragma once

#include "settings.h"

namespace quorvex::win32 {

// The calendar application's options, read from the registry.
class RegistrySettings final : public SettingsStore {
public:
    SettingText ReadSetting(std::u16string_view key) override;
};

}  // namespace quorvex::win32

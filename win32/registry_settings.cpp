#include "registry_settings.h"

#include "settings_store.h"
#include "text_conversion.h"

namespace quorvex::win32 {

SettingText RegistrySettings::ReadSetting(std::u16string_view key) {
    return ReadStoredText(AsWide(kSettingsApplication), AsWide(kSettingsSection), ToWide(key));
}

}  // namespace quorvex::win32

#include "registry_settings.h"

#include "settings_store.h"
#include "text_conversion.h"

namespace quorvex::win32 {

SettingText RegistrySettings::ReadSetting(std::u16string_view key) {
    const StoredText stored = ReadStoredText(AsWide(kSettingsApplication), AsWide(kSettingsSection), Wide(key));
    switch (stored.state) {
        case StoredText::State::Missing: return {SettingText::State::Missing, {}};
        case StoredText::State::Text: return {SettingText::State::Text, Utf16(stored.text)};
        case StoredText::State::Unconvertible: break;
    }
    return {SettingText::State::Unconvertible, {}};
}

}  // namespace quorvex::win32

#include "calendar_options.h"

#include "calendar_ids.h"
#include "settings_store.h"
#include "wide_text.h"

namespace quorvex::winebed {
namespace {

const wchar_t* const kApplication = win32::AsWide(kSettingsApplication);
const wchar_t* const kSection = win32::AsWide(kSettingsSection);

std::wstring OptionsKeyPath() {
    return std::wstring(win32::AsWide(kSettingsRoot)) + L"\\" + kApplication + L"\\" + kSection;
}

}  // namespace

bool WriteCalendarOption(const std::wstring& key, const std::wstring& value) {
    return win32::WriteStoredText(kApplication, kSection, key, value);
}

bool DeleteCalendarOption(const std::wstring& key) {
    return win32::DeleteStoredText(kApplication, kSection, key);
}

std::optional<std::wstring> ReadCalendarOption(const std::wstring& key) {
    const SettingText stored = win32::ReadStoredText(kApplication, kSection, key);
    if (stored.state != SettingText::State::Text) return std::nullopt;
    return std::wstring(win32::AsWide(stored.text.c_str()), stored.text.size());
}

bool WriteRawCalendarOption(const std::wstring& key, DWORD type, const std::vector<BYTE>& data) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, OptionsKeyPath().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LONG rc = RegSetValueExW(k, key.c_str(), 0, type, data.empty() ? nullptr : data.data(),
                                   static_cast<DWORD>(data.size()));
    RegCloseKey(k);
    return rc == ERROR_SUCCESS;
}

}  // namespace quorvex::winebed

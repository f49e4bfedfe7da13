#include "settings_store.h"

#include <windows.h>

#include <vector>

#include "calendar_ids.h"
#include "decimal_text.h"
#include "unique_handle.h"
#include "wide_text.h"

namespace quorvex::win32 {
namespace {

std::wstring SectionPath(std::wstring_view application, std::wstring_view section) {
    std::wstring path = AsWide(kSettingsRoot);
    path += L'\\';
    path += application;
    path += L'\\';
    path += section;
    return path;
}

// Longer text than this is no option value; it counts as unconvertible.
constexpr DWORD kMaxValueBytes = 4096;

}  // namespace

SettingText ReadStoredText(std::wstring_view application, std::wstring_view section,
                          std::wstring_view key) {
    UniqueRegKey k;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(application, section).c_str(), 0,
                                      KEY_QUERY_VALUE, k.Put());
    if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return {};
    // A section that is there but cannot be read (access denied) holds values all the same:
    // they are unreadable, not missing, and so get no defaults.
    if (opened != ERROR_SUCCESS) return {SettingText::State::Unconvertible, {}};
    const std::wstring name(key);
    DWORD type = 0;
    DWORD size = 0;
    LONG rc = RegQueryValueExW(k.Get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) return {};
    if (rc != ERROR_SUCCESS || size > kMaxValueBytes) return {SettingText::State::Unconvertible, {}};

    std::vector<BYTE> data(size + sizeof(wchar_t));
    rc = RegQueryValueExW(k.Get(), name.c_str(), nullptr, &type, data.data(), &size);
    if (rc != ERROR_SUCCESS) return {SettingText::State::Unconvertible, {}};

    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            std::u16string text(reinterpret_cast<const char16_t*>(data.data()), size / sizeof(char16_t));
            if (auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
            return {SettingText::State::Text, std::move(text)};
        }
        case REG_DWORD: {
            if (size != sizeof(DWORD)) break;
            DWORD value = 0;
            memcpy(&value, data.data(), sizeof value);
            return {SettingText::State::Text, DecimalText(value)};
        }
        default:
            break;
    }
    return {SettingText::State::Unconvertible, {}};
}

bool WriteStoredText(std::wstring_view application, std::wstring_view section,
                     std::wstring_view key, std::wstring_view value) {
    UniqueRegKey k;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath(application, section).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, k.Put(), nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring name(key);
    const std::wstring text(value);
    return RegSetValueExW(k.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool DeleteStoredText(std::wstring_view application, std::wstring_view section,
                      std::wstring_view key) {
    UniqueRegKey k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(application, section).c_str(), 0, KEY_SET_VALUE,
                      k.Put()) != ERROR_SUCCESS)
        return true;
    const std::wstring name(key);
    const LONG rc = RegDeleteValueW(k.Get(), name.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

}  // namespace quorvex::win32

#include "calendar_options.h"

#include "calendar_ids.h"
#include "settings_store.h"
#include "wide_text.h"

namespace quorvex::testbed {
namespace {

const wchar_t* const kApplication = win32::AsWide(kSettingsApplication);
const wchar_t* const kSection = win32::AsWide(kSettingsSection);

}  // namespace

bool WriteCalendarOption(const std::wstring& key, const std::wstring& value) {
    return win32::WriteStoredText(kApplication, kSection, key, value);
}

bool DeleteCalendarOption(const std::wstring& key) {
    return win32::DeleteStoredText(kApplication, kSection, key);
}

std::optional<std::wstring> ReadCalendarOption(const std::wstring& key) {
    auto stored = win32::ReadStoredText(kApplication, kSection, key);
    if (stored.state != win32::StoredText::State::Text) return std::nullopt;
    return stored.text;
}

}  // namespace quorvex::testbed

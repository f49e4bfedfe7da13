#include "options_store.h"

#include "calendar_ids.h"
#include "settings_store.h"
#include "wide_text.h"

#include <windows.h>

namespace quorvex::substitute {

namespace store = quorvex::win32;

namespace {

using win32::AsWide;
const wchar_t* const kApplication = AsWide(kSettingsApplication);
const wchar_t* const kSection = AsWide(kSettingsSection);
const wchar_t* const kCtrlShiftC = AsWide(kKeyOptionCtrlShiftC);
const wchar_t* const kWindowsC = AsWide(kKeyOptionWindowsC);
const wchar_t* const kShowInTray = AsWide(kKeyCheckShowInSystemTray);

bool SameText(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// VB writes booleans as "True"/"False" or, from a check box, "1"/"0"; -1 is True as a number.
// A missing value shows the listener's default for it.
bool ReadFlag(const wchar_t* key, bool missing) {
    const auto stored = store::ReadStoredText(kApplication, kSection, key);
    if (stored.state == SettingText::State::Missing) return missing;
    if (stored.state != SettingText::State::Text) return false;
    const std::wstring_view text(AsWide(stored.text.c_str()), stored.text.size());
    return SameText(text, L"True") || text == L"1" || text == L"-1";
}

bool Write(const wchar_t* key, std::wstring_view text) {
    return store::WriteStoredText(kApplication, kSection, key, text);
}

}  // namespace

CalendarOptions LoadCalendarOptions() {
    return {ReadFlag(kCtrlShiftC, true), ReadFlag(kWindowsC, false), ReadFlag(kShowInTray, true)};
}

bool SaveCalendarOptions(const CalendarOptions& options) {
    bool ok = Write(kCtrlShiftC, options.ctrlShiftC ? L"True" : L"False");
    ok = Write(kWindowsC, options.windowsC ? L"True" : L"False") && ok;
    ok = Write(kShowInTray, options.showInTray ? L"1" : L"0") && ok;
    return ok;
}

bool SaveOptionTexts(const NamedTexts& texts) {
    bool ok = true;
    for (const auto& [name, text] : texts)
        for (const wchar_t* key : {kCtrlShiftC, kWindowsC, kShowInTray})
            if (SameText(name, key)) ok = Write(key, text) && ok;
    return ok;
}

}  // namespace quorvex::substitute

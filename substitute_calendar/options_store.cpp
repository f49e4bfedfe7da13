#include "options_store.h"

#include <settings_store.h>

#include <windows.h>

namespace qvx {

namespace store = quorvex::win32;

namespace {

constexpr wchar_t kApplication[] = L"Quorvex";
constexpr wchar_t kSection[] = L"FormCalOptions";
constexpr wchar_t kCtrlShiftC[] = L"OptionCtrlShiftC";
constexpr wchar_t kWindowsC[] = L"OptionWindowsC";
constexpr wchar_t kShowInTray[] = L"CheckShowInSystemTray";

bool SameText(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// VB writes booleans as "True"/"False" or, from a check box, "1"/"0"; -1 is True as a number.
bool ReadFlag(const wchar_t* key) {
    const auto stored = store::ReadStoredText(kApplication, kSection, key);
    if (stored.state != store::StoredText::State::Text) return false;
    return SameText(stored.text, L"True") || stored.text == L"1" || stored.text == L"-1";
}

bool Write(const wchar_t* key, std::wstring_view text) {
    return store::WriteStoredText(kApplication, kSection, key, text);
}

}  // namespace

CalendarOptions LoadCalendarOptions() {
    return {ReadFlag(kCtrlShiftC), ReadFlag(kWindowsC), ReadFlag(kShowInTray)};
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

}  // namespace qvx

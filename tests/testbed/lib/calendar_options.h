// The calendar application's options as the program reads them, written and removed as the
// calendar application (or a user in its Options dialog) would.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

bool WriteCalendarOption(const std::wstring& key, const std::wstring& value);
bool DeleteCalendarOption(const std::wstring& key);
// Nothing when the value is missing or unreadable as text.
std::optional<std::wstring> ReadCalendarOption(const std::wstring& key);
// Writes an option as any registry type with any bytes, as a careless tool might.
bool WriteRawCalendarOption(const std::wstring& key, DWORD type, const std::vector<BYTE>& data);

}  // namespace quorvex::winebed

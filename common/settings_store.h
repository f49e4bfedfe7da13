// The per-user settings store in which the calendar application keeps its options:
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<application>\<section>,
// one REG_SZ value per key.
#pragma once

#include <string_view>

#include "setting_text.h"

namespace quorvex::win32 {

SettingText ReadStoredText(std::wstring_view application, std::wstring_view section,
                          std::wstring_view key);

// Returns false when the store could not be written.
bool WriteStoredText(std::wstring_view application, std::wstring_view section,
                     std::wstring_view key, std::wstring_view value);

bool DeleteStoredText(std::wstring_view application, std::wstring_view section,
                      std::wstring_view key);

}  // namespace quorvex::win32

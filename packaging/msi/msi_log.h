// What the package's custom actions share: a line in the /l*v log, an error shown and logged,
// a property's or a formatted text's value.
#pragma once

#include "unique_handle.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

namespace quorvex::msi {

using UniqueMsiHandle = win32::UniqueHandle<MSIHANDLE, &MsiCloseHandle>;

void Log(MSIHANDLE install, const std::wstring& text);
// A message box with the full or basic UI; in the log either way.
void ShowError(MSIHANDLE install, const std::wstring& text);
// A text with [PROPERTY] and [#FileKey] resolved.
std::wstring Formatted(MSIHANDLE install, const wchar_t* text);

}  // namespace quorvex::msi

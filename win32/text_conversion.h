// The program keeps text as UTF-16 in char16_t; Windows takes it as wchar_t, the same width.
#pragma once

#include <string>
#include <string_view>

#include "wide_text.h"

namespace quorvex::win32 {

// Copies between the two (AsWide, in wide_text.h, only casts a constant's pointer).
inline std::wstring ToWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string FromWide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// Conversions to and from the system ANSI code page.
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view text);

}  // namespace quorvex::win32

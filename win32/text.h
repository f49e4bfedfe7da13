// The program keeps text as UTF-16 in char16_t; Windows takes it as wchar_t, the same width.
#pragma once

#include <string>
#include <string_view>

namespace quorvex::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
// A constant of the program's as Windows takes it.
inline const wchar_t* WideZ(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline std::u16string Utf16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// Conversions to and from the system ANSI code page.
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view text);

}  // namespace quorvex::win32

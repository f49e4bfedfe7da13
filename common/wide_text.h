// The project keeps its constants as UTF-16 in char16_t; Windows takes wchar_t, the same width.
#pragma once

namespace quorvex::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* AsWide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace quorvex::win32

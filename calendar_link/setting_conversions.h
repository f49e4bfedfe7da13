// Locale-independent conversions of stored option text.
#pragma once

#include <optional>
#include <string_view>

#include "settings.h"

namespace quorvex {

// A decimal number, optionally signed, with an optional fraction and exponent; blanks around it
// are allowed. Hex, NaN, infinities, overflow and trailing junk fail.
std::optional<double> ToNumber(std::u16string_view text);

// "True" or "False" in any letter case, or a decimal number (0 is False, any other True).
std::optional<bool> ToBoolean(std::u16string_view text);

// A stored value read with a default for a missing key; nullopt when it cannot be converted.
std::optional<double> ReadNumber(SettingsStore& store, std::u16string_view key, double fallback);
std::optional<bool> ReadBoolean(SettingsStore& store, std::u16string_view key, bool fallback);

}  // namespace quorvex

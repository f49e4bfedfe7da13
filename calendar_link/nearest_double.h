// Decimal to binary floating point, exactly: without the C++ library's from_chars, which would
// bring its exception runtime into the Windows program.
#pragma once

#include <optional>
#include <string_view>

namespace quorvex {

// The longest significand NearestDouble takes.
inline constexpr std::size_t kMaxSignificandDigits = 64;

// The double nearest to digits × 10^exponent (ties to even), where digits holds only '0'-'9'
// and at most kMaxSignificandDigits of them, and exponent is any long. Values too small to tell
// from zero give 0; values beyond the largest double give nullopt.
std::optional<double> NearestDouble(std::string_view digits, long exponent);

}  // namespace quorvex

#pragma once

#include <string>
#include <string_view>

namespace quorvex {

// Upper-cases UTF-16 text without regard to locale: ASCII, Latin-1 and the letters whose
// capitals are plain ASCII letters (dotless i, long s).
std::u16string UpperCase(std::u16string_view text);

}  // namespace quorvex

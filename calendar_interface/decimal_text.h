// The decimal text of a number: a REG_DWORD option reads as it, and each day's icon file is
// named with it.
#pragma once

#include <cstdint>
#include <string>

namespace quorvex {

// By hand rather than std::to_wstring, which would link a wide printf into the program.
inline std::u16string DecimalText(std::uint32_t value) {
    char16_t digits[10];
    char16_t* first = digits + 10;
    do {
        *--first = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::u16string(first, digits + 10);
}

}  // namespace quorvex

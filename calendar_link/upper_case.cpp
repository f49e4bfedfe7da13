#include "upper_case.h"

namespace quorvex {

std::u16string UpperCase(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<char16_t>(c - 0x20);
        else if (c == 0x0131)  // dotless i
            c = u'I';
        else if (c == 0x017F)  // long s
            c = u'S';
    }
    return out;
}

}  // namespace quorvex

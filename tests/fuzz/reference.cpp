#include <cmath>
#include <regex>
#include <strings.h>

#include "fuzz_input.h"

namespace quorvex::fuzz {
namespace {

// Blanks and tabs off both ends, then ASCII or nothing: no other character is in the grammar.
std::optional<std::string> TrimmedAscii(std::u16string_view text) {
    const std::size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string_view::npos) return std::string();
    text = text.substr(first, text.find_last_not_of(u" \t") - first + 1);
    std::string out;
    for (const char16_t c : text) {
        if (c >= 0x80) return std::nullopt;
        out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

std::optional<double> ReferenceNumber(std::u16string_view text) {
    static const std::regex decimal(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)", std::regex::optimize);
    const std::optional<std::string> ascii = TrimmedAscii(text);
    if (!ascii || ascii->size() > 64 || !std::regex_match(*ascii, decimal)) return std::nullopt;
    // Correctly rounded; an overflow gives an infinity, an underflow the nearest subnormal or zero.
    const double value = std::strtod(ascii->c_str(), nullptr);
    if (std::isinf(value)) return std::nullopt;
    return value;
}

std::optional<bool> ReferenceBoolean(std::u16string_view text) {
    const std::optional<std::string> ascii = TrimmedAscii(text);
    if (ascii && ascii->size() <= 64) {
        if (strcasecmp(ascii->c_str(), "true") == 0 && ascii->size() == 4) return true;
        if (strcasecmp(ascii->c_str(), "false") == 0 && ascii->size() == 5) return false;
    }
    const std::optional<double> number = ReferenceNumber(text);
    if (!number) return std::nullopt;
    return *number != 0.0;
}

}  // namespace quorvex::fuzz

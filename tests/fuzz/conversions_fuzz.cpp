// The option conversions against the reference reading: ToNumber to the bit, ToBoolean, both on
// the text alone and as a slice of a longer text; and the decimal reader against strtod.
#include <bit>
#include <cmath>

#include "fakes.h"
#include "fuzz_input.h"
#include "nearest_double.h"
#include "setting_conversions.h"

namespace {

using quorvex::fakes::Printable;

std::string Bits(std::optional<double> value) {
    if (!value) return "none";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%a (0x%016llx)", *value,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(*value)));
    return buffer;
}

std::string Boolean(std::optional<bool> value) { return !value ? "none" : *value ? "True" : "False"; }

void CheckText(std::u16string_view text, std::u16string_view shown) {
    const std::string number = Bits(quorvex::ToNumber(text)), expectedNumber = Bits(quorvex::fuzz::ReferenceNumber(shown));
    QVX_RULE(number == expectedNumber, "ToNumber reads as strtod",
             "\"" + Printable(text) + "\": " + number + ", expected " + expectedNumber);
    const std::string boolean = Boolean(quorvex::ToBoolean(text)), expectedBoolean = Boolean(quorvex::fuzz::ReferenceBoolean(shown));
    QVX_RULE(boolean == expectedBoolean, "ToBoolean reads True, False or a number",
             "\"" + Printable(text) + "\": " + boolean + ", expected " + expectedBoolean);
}

// Bytes 1 and 2 as a signed exponent, the bytes after them as the significand's digits.
void CheckDecimalReader(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return;
    const long exponent = static_cast<std::int16_t>(data[1] << 8 | data[2]);
    std::string digits;
    for (std::size_t i = 3; i < size && digits.size() < quorvex::kMaxSignificandDigits; ++i)
        digits += static_cast<char>('0' + data[i] % 10);
    if (digits.empty()) return;
    const double rough = std::strtod((digits + "e" + std::to_string(exponent)).c_str(), nullptr);
    const std::optional<double> expected = std::isinf(rough) ? std::nullopt : std::optional<double>(rough);
    const std::string got = Bits(quorvex::NearestDouble(digits, exponent)), want = Bits(expected);
    QVX_RULE(got == want, "NearestDouble rounds as strtod",
             digits + "e" + std::to_string(exponent) + ": " + got + ", expected " + want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvex::fuzz::Input input(data, size);
    const std::u16string text = input.Text();
    CheckText(text, text);
    // The same text followed by characters that would change its reading: none is read.
    for (const std::u16string_view after : {u"9", u".", u"e1", u"x"}) {
        const std::u16string longer = text + std::u16string(after);
        CheckText(std::u16string_view(longer).substr(0, text.size()), text);
    }
    CheckDecimalReader(data, size);
    return 0;
}

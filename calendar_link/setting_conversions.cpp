#include "setting_conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace quorvex {
namespace {

// No option value is longer than this; longer text is not a value at all.
constexpr std::size_t kMaxTextLength = 64;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Checks the decimal grammar by hand so that from_chars never sees hex, "inf" or "nan".
bool IsDecimal(std::u16string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == s.size();
}

// For a decimal out of a double's range: true when it lies below 1 in magnitude (too small to
// tell from zero) rather than above. `s` passed IsDecimal and is not all zeros.
bool IsTiny(std::string_view s) {
    std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // The power of ten of the first non-zero digit, before the exponent.
    long long magnitude = -1;
    long long integerDigits = 0;
    for (; i < s.size() && s[i] != '.' && s[i] != 'e' && s[i] != 'E'; ++i)
        if (integerDigits > 0 || s[i] != '0') ++integerDigits;
    if (integerDigits > 0) {
        magnitude = integerDigits - 1;
    } else if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && s[i] == '0'; ++i) --magnitude;
    }
    while (i < s.size() && s[i] != 'e' && s[i] != 'E') ++i;
    long long exponent = 0;
    if (i < s.size()) {
        ++i;
        const bool minus = s[i] == '-';
        if (s[i] == '-' || s[i] == '+') ++i;
        for (; i < s.size(); ++i) exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000LL);
        if (minus) exponent = -exponent;
    }
    return magnitude + exponent < 0;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t c = a[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != lowerB[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<double> ToNumber(std::u16string_view text) {
    // Blanks around a value are not part of it, so the length is judged after trimming.
    const std::u16string_view s = Trim(text);
    if (s.size() > kMaxTextLength || !IsDecimal(s)) return std::nullopt;
    std::string ascii(s.begin(), s.end());  // only ASCII survives IsDecimal
    const char* first = ascii.c_str();
    const char* const last = first + ascii.size();
    const bool negative = *first == '-';
    if (*first == '+') ++first;  // from_chars takes no plus sign
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (end != last) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too small to tell from zero is zero; too large is no number.
        if (IsTiny(std::string_view(first, last - first))) return negative ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<bool> ToBoolean(std::u16string_view text) {
    const std::u16string_view s = Trim(text);
    if (s.size() > kMaxTextLength) return std::nullopt;
    if (EqualsIgnoringAsciiCase(s, u"true")) return true;
    if (EqualsIgnoringAsciiCase(s, u"false")) return false;
    if (const auto number = ToNumber(s)) return *number != 0.0;
    return std::nullopt;
}

namespace {

template <typename T>
std::optional<T> ReadConverted(SettingsStore& store, std::u16string_view key, T fallback,
                               std::optional<T> (*convert)(std::u16string_view)) {
    const SettingText value = store.ReadSetting(key);
    switch (value.state) {
        case SettingText::State::Missing: return fallback;
        case SettingText::State::Text: return convert(value.text);
        case SettingText::State::Unconvertible: break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> ReadNumber(SettingsStore& store, std::u16string_view key, double fallback) {
    return ReadConverted(store, key, fallback, &ToNumber);
}

std::optional<bool> ReadBoolean(SettingsStore& store, std::u16string_view key, bool fallback) {
    return ReadConverted(store, key, fallback, &ToBoolean);
}

}  // namespace quorvex

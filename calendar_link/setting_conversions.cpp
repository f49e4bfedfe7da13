#include "setting_conversions.h"

#include <algorithm>

#include "nearest_double.h"

namespace quorvex {
namespace {

// No option value is longer than this; longer text is not a value at all.
constexpr std::size_t kMaxTextLength = 64;
static_assert(kMaxTextLength <= kMaxSignificandDigits);

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view TrimBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The character at i, or 0 past the end: the text may be a slice of a longer one, whose next
// character is not part of it.
char16_t At(std::u16string_view s, std::size_t i) { return i < s.size() ? s[i] : u'\0'; }

// The decimal grammar: no hex, "inf" or "nan", nothing after the number.
bool IsDecimal(std::u16string_view s) {
    std::size_t i = 0;
    if (At(s, i) == u'+' || At(s, i) == u'-') ++i;
    std::size_t digits = 0;
    while (IsDigit(At(s, i))) ++i, ++digits;
    if (At(s, i) == u'.') {
        ++i;
        while (IsDigit(At(s, i))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (At(s, i) == u'e' || At(s, i) == u'E') {
        ++i;
        if (At(s, i) == u'+' || At(s, i) == u'-') ++i;
        std::size_t exponentDigits = 0;
        while (IsDigit(At(s, i))) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == s.size();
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
    const std::u16string_view s = TrimBlanks(text);
    if (s.size() > kMaxTextLength || !IsDecimal(s)) return std::nullopt;
    // Only signs, digits, the point and the exponent's letter are left: 0 is the end.
    std::size_t i = 0;
    const bool negative = At(s, i) == u'-';
    if (At(s, i) == u'-' || At(s, i) == u'+') ++i;
    // The significand's digits without the point, and the power of ten that places them.
    char digits[kMaxTextLength];
    std::size_t count = 0;
    long exponent = 0;
    bool fraction = false;
    for (char16_t c; (c = At(s, i)) != u'\0' && c != u'e' && c != u'E'; ++i) {
        if (c == u'.') {
            fraction = true;
            continue;
        }
        digits[count++] = static_cast<char>(c);
        if (fraction) --exponent;
    }
    if (At(s, i) != u'\0') {
        ++i;
        const bool minus = At(s, i) == u'-';
        if (At(s, i) == u'-' || At(s, i) == u'+') ++i;
        // Any exponent past this is as good as infinite: the value is zero or beyond range.
        long written = 0;
        for (char16_t c; (c = At(s, i)) != u'\0'; ++i) written = std::min(written * 10 + (c - u'0'), 1000000L);
        exponent += minus ? -written : written;
    }
    const auto magnitude = NearestDouble(std::string_view(digits, count), exponent);
    if (!magnitude) return std::nullopt;
    return negative ? -*magnitude : *magnitude;
}

std::optional<bool> ToBoolean(std::u16string_view text) {
    // A text longer than any value is neither word, and ToNumber refuses it.
    const std::u16string_view s = TrimBlanks(text);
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

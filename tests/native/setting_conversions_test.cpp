#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fakes.h"
#include "nearest_double.h"
#include "setting_conversions.h"

namespace quorvex {
namespace {

struct BooleanCase {
    std::u16string text;
    std::optional<bool> expected;
};

// GoogleTest would print the raw bytes of a case, padding included.
void PrintTo(const BooleanCase& c, std::ostream* os) { *os << fakes::Quoted(c.text); }

class ToBooleanTable : public ::testing::TestWithParam<BooleanCase> {};

// The same text as a slice of a longer one: nothing past its end is read.
std::u16string_view Sliced(std::u16string& holder, const std::u16string& text, std::u16string_view after) {
    holder = text + std::u16string(after);
    return std::u16string_view(holder).substr(0, text.size());
}

TEST_P(ToBooleanTable, Converts) {
    EXPECT_EQ(ToBoolean(GetParam().text), GetParam().expected);
    std::u16string holder;
    for (const std::u16string_view after : {u"9", u"x", u".", u"e1"})
        EXPECT_EQ(ToBoolean(Sliced(holder, GetParam().text, after)), GetParam().expected) << "followed by " << fakes::Quoted(after);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ToBooleanTable,
    ::testing::Values(BooleanCase{u"True", true}, BooleanCase{u"TRUE", true}, BooleanCase{u"true", true},
                      BooleanCase{u"tRuE", true}, BooleanCase{u"False", false}, BooleanCase{u"false", false},
                      BooleanCase{u"FALSE", false}, BooleanCase{u"0", false}, BooleanCase{u"1", true},
                      BooleanCase{u"-1", true}, BooleanCase{u"2", true}, BooleanCase{u"0.0", false},
                      BooleanCase{u"-0", false}, BooleanCase{u"0.5", true}, BooleanCase{u"1e3", true},
                      BooleanCase{u" True ", true}, BooleanCase{u"\t0\t", false}, BooleanCase{u"+1", true},
                      BooleanCase{u"yes", std::nullopt}, BooleanCase{u"no", std::nullopt},
                      BooleanCase{u"", std::nullopt}, BooleanCase{u"   ", std::nullopt},
                      BooleanCase{u"Tru", std::nullopt}, BooleanCase{u"True1", std::nullopt},
                      BooleanCase{u"1 0", std::nullopt}, BooleanCase{u"0x1", std::nullopt},
                      BooleanCase{u"&H1", std::nullopt}, BooleanCase{u"NaN", std::nullopt},
                      BooleanCase{u"inf", std::nullopt}, BooleanCase{u"Infinity", std::nullopt},
                      BooleanCase{u"1e999", std::nullopt}, BooleanCase{u"1,0", std::nullopt},
                      BooleanCase{u"1.", true}, BooleanCase{u".", std::nullopt},
                      BooleanCase{u"\u0661", std::nullopt},  // an Arabic-Indic digit one
                      BooleanCase{std::u16string(65, u'1'), std::nullopt},
                      BooleanCase{std::u16string(64, u'0'), false}, BooleanCase{u"0.x", std::nullopt},
                      BooleanCase{u"xrue", std::nullopt}, BooleanCase{u"xalse", std::nullopt},
                      BooleanCase{u"0e1x", std::nullopt},
                      // Blanks do not count towards the length limit; an underflow is zero.
                      BooleanCase{std::u16string(40, u' ') + u"0" + std::u16string(40, u' '), false},
                      BooleanCase{u"1e-400", false}, BooleanCase{u"-0.001e-999", false},
                      BooleanCase{u"1e400", std::nullopt}));

struct NumberCase {
    std::u16string text;
    std::optional<double> expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << fakes::Quoted(c.text); }

class ToNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ToNumberTable, Converts) {
    EXPECT_EQ(ToNumber(GetParam().text), GetParam().expected);
    std::u16string holder;
    for (const std::u16string_view after : {u"9", u"x", u".", u"e1"})
        EXPECT_EQ(ToNumber(Sliced(holder, GetParam().text, after)), GetParam().expected) << "followed by " << fakes::Quoted(after);
}

INSTANTIATE_TEST_SUITE_P(Texts, ToNumberTable,
                         ::testing::Values(NumberCase{u"1", 1.0}, NumberCase{u"1.0", 1.0},
                                           NumberCase{u" 1 ", 1.0}, NumberCase{u"01", 1.0},
                                           NumberCase{u"1.0000001", 1.0000001}, NumberCase{u"2", 2.0},
                                           NumberCase{u"0", 0.0}, NumberCase{u"-3.5", -3.5},
                                           NumberCase{u"1E0", 1.0}, NumberCase{u"True", std::nullopt},
                                           NumberCase{u"1e", std::nullopt}, NumberCase{u"1x", std::nullopt},
                                           NumberCase{u"--1", std::nullopt}, NumberCase{u"0x10", std::nullopt},
                                           // Junk after the point, the exponent's letter or its digits.
                                           NumberCase{u"1.x", std::nullopt}, NumberCase{u"1ex", std::nullopt},
                                           NumberCase{u"1e5x", std::nullopt}, NumberCase{u"1e+", std::nullopt},
                                           NumberCase{std::u16string(64, u'0'), 0.0},
                                           NumberCase{std::u16string(63, u'0') + u"1", 1.0},
                                           NumberCase{std::u16string(64, u'0') + u"1", std::nullopt},
                                           NumberCase{u"\t 1 \t" + std::u16string(70, u' '), 1.0},
                                           NumberCase{u"1e-400", 0.0}, NumberCase{u"0.000001e-320", 0.0},
                                           NumberCase{u"100000e-330", 0.0}, NumberCase{u"5e-324", 5e-324},
                                           NumberCase{u"1e309", std::nullopt}, NumberCase{u"0.1e310", std::nullopt},
                                           NumberCase{u"-1e400", std::nullopt},
                                           // Either side of halfway from the largest double to 2^1024.
                                           NumberCase{u"1.797693134862315807937289714053034150799341327100378269361e308", DBL_MAX},
                                           NumberCase{u"1.797693134862315807937289714053034150799341327100378269362e308", std::nullopt}));

TEST(NearestDouble, TakesAnyExponent) {
    struct Case {
        const char* digits;
        long exponent;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"1", LONG_MAX, std::nullopt},   {"10", LONG_MAX, std::nullopt}, {"1", LONG_MAX - 1, std::nullopt},
        {"1", LONG_MIN, 0.0},            {"1", LONG_MIN + 1, 0.0},
        {"9999999999999999999999999999999999999999999999999999999999999999", LONG_MIN, 0.0},
        {"1000000000000000000000000000000000000000000000000000000000000000", -1000, 0.0},
        {"1", 999, std::nullopt},        {"1", 1000, std::nullopt},      {"1", 1001, std::nullopt},
        {"0", LONG_MAX, 0.0},            {"1", 308, 1e308},              {"5", -324, 5e-324},
    };
    for (const Case& k : cases) EXPECT_EQ(NearestDouble(k.digits, k.exponent), k.expected) << k.digits << "e" << k.exponent;
}

// Well-formed decimals that stress rounding and range: read by ToNumber and by the C++
// library's from_chars, which must agree to the bit.
class DecimalTexts {
public:
    std::vector<std::string> Make() {
        Add("1.00000000000000001");  // rounds down to 1
        Add("1.00000000000000011102230246251565404236316680908203125");  // halfway: even, so 1
        Add("1.000000000000000111022302462515654042363166809082031251");  // above halfway
        Add("9007199254740993");                   // 2^53 + 1, halfway between two doubles
        Add("179769313486231580793728971405303415079934132710037826936173778668");
        Add("1.797693134862315807937289714053034150799e308");  // above the largest double: that one
        Add("1.797693134862315807937289714053034150798e308");
        Add("1.797693134862315807937289714053034150799341327100378269362e308");  // above halfway to 2^1024
        Add("1.7976931348623159077293051907890247336179769789423065727343e308");  // just under 2^1024
        Add("2.4703282292062327208828439643411068618252990130716238221279e-324");  // under half
        Add("2.470328229206232720882843964341106861825299013071623822128e-324");   // over half
        Add("4.9406564584124654e-324");
        Add("2.2250738585072011e-308");  // the largest subnormal's neighbourhood
        Add("2.2250738585072012e-308");
        Add(std::string(64, '9'));
        Add("9." + std::string(58, '9') + "e-324");
        Add("0." + std::string(57, '0') + "1e-270");
        for (int i = 0; i < 20000; ++i) AddFromDouble();
        for (int i = 0; i < 20000; ++i) AddHalfway();
        for (int i = 0; i < 4000; ++i) AddHalfwayInteger();
        for (int i = 0; i < 20000; ++i) AddDigits();
        return std::move(texts_);
    }

private:
    void Add(std::string text) {
        if (text.size() <= 64) texts_.push_back(std::move(text));
    }

    std::string Printed(const char* format, int precision, long double value) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, format, precision, value);
        return buffer;
    }

    double AnyPositiveDouble() {
        for (;;) {
            const double d = std::bit_cast<double>(random_() >> 1);
            if (std::isfinite(d)) return d;
        }
    }

    // A double written with a random number of digits, short ones rounded, long ones exact.
    void AddFromDouble() {
        const double d = AnyPositiveDouble();
        const int precision = static_cast<int>(random_() % 30);
        Add((random_() % 2 ? "-" : "+") + Printed("%.*Le", precision, d));
    }

    // The point halfway between a double and the next, written as closely as fits: exact
    // where it has few digits, a hair above or below otherwise.
    void AddHalfway() {
        double d = AnyPositiveDouble();
        if (d == DBL_MAX) d = std::nextafter(d, 0.0);
        const long double half = (static_cast<long double>(d) + std::nextafter(d, HUGE_VAL)) / 2;
        Add(Printed("%.*Le", 50 + static_cast<int>(random_() % 9), half));
    }

    // Exact ties between neighbouring large integers: round to the even one.
    void AddHalfwayInteger() {
        const std::uint64_t whole = (std::uint64_t{1} << 53) + (random_() % (std::uint64_t{1} << 62));
        const double d = static_cast<double>(whole);
        const long double half = (static_cast<long double>(d) + std::nextafter(d, HUGE_VAL)) / 2;
        Add(Printed("%.*Lf", 1, half));
    }

    // Arbitrary digits, a point anywhere, leading zeros and exponents near both ends of range.
    void AddDigits() {
        const std::size_t count = 1 + random_() % 50;
        std::string digits;
        for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + random_() % 10);
        if (random_() % 2) digits.insert(random_() % (count + 1), ".");
        if (random_() % 4 == 0) digits.insert(0, std::string(random_() % 8, '0'));
        const int ends[] = {-380, -340, -324, -308, 0, 290, 308};
        const long exponent = ends[random_() % 7] + static_cast<long>(random_() % 41) - 20;
        Add(digits + (random_() % 2 ? "e" : "E") + std::to_string(exponent));
    }

    std::mt19937_64 random_{14};
    std::vector<std::string> texts_;
};

// The rules' reading of a well-formed decimal through from_chars: too small to tell from zero
// is zero, beyond the largest double is no number.
std::optional<double> ByFromChars(const std::string& text) {
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* const last = text.data() + text.size();
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    EXPECT_EQ(end, last) << text;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone then; strtod tells an underflow from an overflow.
        const double rough = std::strtod(text.c_str(), nullptr);
        if (std::isinf(rough)) return std::nullopt;
        return std::signbit(rough) ? -0.0 : 0.0;
    }
    return value;
}

std::optional<std::uint64_t> Bits(std::optional<double> value) {
    if (!value) return std::nullopt;
    return std::bit_cast<std::uint64_t>(*value);
}

TEST(ToNumberAgainstFromChars, AgreesToTheBit) {
    int checked = 0;
    for (const std::string& text : DecimalTexts().Make()) {
        const std::u16string wide(text.begin(), text.end());
        ASSERT_EQ(Bits(ToNumber(wide)), Bits(ByFromChars(text))) << text;
        ++checked;
    }
    EXPECT_GT(checked, 60000);
}

TEST(ReadSetting, MissingKeyYieldsTheDefaultAndOtherTypesFail) {
    struct Store final : SettingsStore {
        SettingText value;
        SettingText ReadSetting(std::u16string_view) override { return value; }
    } store;
    EXPECT_EQ(ReadBoolean(store, u"k", true), std::optional<bool>(true));
    EXPECT_EQ(ReadNumber(store, u"k", 1.0), std::optional<double>(1.0));
    store.value = {SettingText::State::Unconvertible, {}};
    EXPECT_EQ(ReadBoolean(store, u"k", true), std::nullopt);
    EXPECT_EQ(ReadNumber(store, u"k", 1.0), std::nullopt);
}

}  // namespace
}  // namespace quorvex

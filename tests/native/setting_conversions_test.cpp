#include <gtest/gtest.h>

#include <optional>

#include "fakes.h"
#include "setting_conversions.h"

namespace quorvex {
namespace {

struct BooleanCase {
    std::u16string text;
    std::optional<bool> expected;
};

// GoogleTest would print the raw bytes of a case, padding included.
void PrintTo(const BooleanCase& c, std::ostream* os) { *os << testing::Quoted(c.text); }

class ToBooleanTable : public ::testing::TestWithParam<BooleanCase> {};

TEST_P(ToBooleanTable, Converts) { EXPECT_EQ(ToBoolean(GetParam().text), GetParam().expected); }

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
                      // Blanks do not count towards the length limit; an underflow is zero.
                      BooleanCase{std::u16string(40, u' ') + u"0" + std::u16string(40, u' '), false},
                      BooleanCase{u"1e-400", false}, BooleanCase{u"-0.001e-999", false},
                      BooleanCase{u"1e400", std::nullopt}));

struct NumberCase {
    std::u16string text;
    std::optional<double> expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << testing::Quoted(c.text); }

class ToNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ToNumberTable, Converts) { EXPECT_EQ(ToNumber(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Texts, ToNumberTable,
                         ::testing::Values(NumberCase{u"1", 1.0}, NumberCase{u"1.0", 1.0},
                                           NumberCase{u" 1 ", 1.0}, NumberCase{u"01", 1.0},
                                           NumberCase{u"1.0000001", 1.0000001}, NumberCase{u"2", 2.0},
                                           NumberCase{u"0", 0.0}, NumberCase{u"-3.5", -3.5},
                                           NumberCase{u"1E0", 1.0}, NumberCase{u"True", std::nullopt},
                                           NumberCase{u"1e", std::nullopt}, NumberCase{u"1x", std::nullopt},
                                           NumberCase{u"--1", std::nullopt}, NumberCase{u"0x10", std::nullopt},
                                           NumberCase{std::u16string(64, u'0'), 0.0},
                                           NumberCase{std::u16string(63, u'0') + u"1", 1.0},
                                           NumberCase{std::u16string(64, u'0') + u"1", std::nullopt},
                                           NumberCase{u"\t 1 \t" + std::u16string(70, u' '), 1.0},
                                           NumberCase{u"1e-400", 0.0}, NumberCase{u"0.000001e-320", 0.0},
                                           NumberCase{u"100000e-330", 0.0}, NumberCase{u"5e-324", 5e-324},
                                           NumberCase{u"1e309", std::nullopt}, NumberCase{u"0.1e310", std::nullopt},
                                           NumberCase{u"-1e400", std::nullopt}));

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

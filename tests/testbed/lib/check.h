// The test framework of every program that runs under Wine (the native unit tests use
// GoogleTest; docs/architecture.md says why these do not).
//
//   QVX_TEST(tray_icon_appears) {
//       REQUIRE(recorder.WaitForIcon(...));       // ends this test case when false
//       CHECK_EQ(icon->tip, L"17");               // records a failure and goes on
//   }
//   int main(int argc, char** argv) { return quorvex::winebed::RunTests(argc, argv); }
//
// Test cases run in the order they are defined; arguments name the cases to run (all when none).
// A case with a long table can run in shares, each a run of the program (in a Wine prefix) of its
// own, side by side: QVX_TEST(name, 4) declares four (a number, not a constant), the argument
// "name:2/4" runs the second, and the case walks its table through Share(), which gives that
// share's rows (the 2nd, 6th, 10th...).
// Each case leaves its name in the program as the text "qvx-test-case:<name>:<shares>", from which
// the build makes its ctest entries (qvx_add_wine_test EACH_CASE) without running the program.
// The output ends with the line "N passed, N failed"; the exit code is non-zero on any failure.
#pragma once

#include "text_and_paths.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorvex::winebed {

using TestFunction = void (*)();

struct TestRegistration {
    // `marker` is "qvx-test-case:<name>:<shares>", as QVX_TEST writes it.
    TestRegistration(const char* marker, TestFunction function, int shares);
};

// Whether the current share of the case takes row `row` of its table (every row outside shares).
bool InShare(std::size_t row);

// The rows of a table (a container or an array) that the current share takes.
template <class Rows>
auto Share(const Rows& rows) {
    std::vector<std::decay_t<decltype(*std::begin(rows))>> mine;
    std::size_t i = 0;
    for (const auto& row : rows)
        if (InShare(i++)) mine.push_back(row);
    return mine;
}
// The numbers 0 to count - 1 that the current share takes.
std::vector<int> Share(int count);

// Thrown by REQUIRE to end the current test case.
struct RequireFailed {};

// Records a failed check of the current test case.
void ReportFailure(std::string_view what, const char* file, int line);
// Prints a line of context into the test output.
void Note(std::string_view text);
void Note(std::wstring_view text);

int RunTests(int argc, char** argv);

std::string Quoted(std::string_view prefix, std::string_view text);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
std::string Show(const T& value) {
    using V = std::decay_t<T>;
    if constexpr (IsOptional<V>::value) {
        return value ? Show(*value) : std::string("nothing");
    } else if constexpr (std::is_same_v<V, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return Quoted("", std::string_view(value));
    } else if constexpr (std::is_convertible_v<const T&, std::wstring_view>) {
        return Quoted("L", Narrow(std::wstring_view(value)));
    } else if constexpr (std::is_enum_v<V>) {
        return std::to_string(static_cast<std::underlying_type_t<V>>(value));
    } else if constexpr (std::is_pointer_v<V>) {
        std::ostringstream out;
        out << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(value);
        return out.str();
    } else if constexpr (std::is_integral_v<V> && sizeof(V) >= 4) {
        // HRESULTs and handles read better in hex too.
        std::ostringstream out;
        out << value << " (0x" << std::hex << static_cast<std::make_unsigned_t<V>>(value) << ")";
        return out.str();
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

template <class A, class B>
bool CheckEqual(const A& a, const B& b, const char* as, const char* bs, const char* file, int line) {
    if (a == b) return true;
    ReportFailure(std::string(as) + " == " + bs + "  (" + Show(a) + " vs " + Show(b) + ")", file, line);
    return false;
}

}  // namespace quorvex::winebed

// QVX_TEST(name) or QVX_TEST(name, shares)
#define QVX_TEST(...) QVX_TEST_WITH_SHARES(__VA_ARGS__, 1, )
#define QVX_TEST_WITH_SHARES(name, shares, ...)                                                    \
    static void qvx_test_##name();                                                                 \
    static const ::quorvex::winebed::TestRegistration qvx_registration_##name{                     \
        "qvx-test-case:" #name ":" #shares, &qvx_test_##name, shares};                             \
    static void qvx_test_##name()

#define CHECK(condition)                                                                    \
    ((condition) ? true                                                                     \
                 : (::quorvex::winebed::ReportFailure("CHECK(" #condition ")", __FILE__, __LINE__), \
                    false))

#define REQUIRE(condition)                                                                 \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            ::quorvex::winebed::ReportFailure("REQUIRE(" #condition ")", __FILE__, __LINE__); \
            throw ::quorvex::winebed::RequireFailed{};                                     \
        }                                                                                  \
    } while (false)

#define CHECK_EQ(a, b) ::quorvex::winebed::CheckEqual((a), (b), #a, #b, __FILE__, __LINE__)

#define REQUIRE_EQ(a, b)                                                                     \
    do {                                                                                     \
        if (!::quorvex::winebed::CheckEqual((a), (b), #a, #b, __FILE__, __LINE__))          \
            throw ::quorvex::winebed::RequireFailed{};                                       \
    } while (false)

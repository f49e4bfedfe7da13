// What the fuzz targets share: the input read as bytes and text, the reference reading of a
// decimal, and how a broken rule is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::fuzz {

// The fuzzer's bytes, read from the front; 0 once they run out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ == size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Up to `limit` characters: a byte below 0x80 is that character, any other byte and the
    // next one make a character up to U+7FFF (U+00E0 is 0x80 0xE0, U+3042 is 0xB0 0x42).
    std::u16string Text(std::size_t limit = SIZE_MAX) {
        std::u16string out;
        while (!Empty() && out.size() < limit) {
            const std::uint8_t b = Byte();
            out += b < 0x80 ? char16_t{b} : static_cast<char16_t>((b & 0x7F) << 8 | Byte());
        }
        return out;
    }
    // A text of its own length: one byte gives the length, then that many characters.
    std::u16string CountedText() { return Text(Byte()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A broken rule: said on stderr, then abort, so that libFuzzer keeps the input.
[[noreturn]] inline void Broken(const char* rule, const std::string& detail) {
    std::fprintf(stderr, "RULE BROKEN: %s: %s\n", rule, detail.c_str());
    std::abort();
}

#define QVX_RULE(condition, rule, detail) \
    do {                                  \
        if (!(condition)) ::quorvex::fuzz::Broken(rule, detail); \
    } while (false)

// The reference readings of option text, independent of the program's own: a regular
// expression for the grammar and the C library's strtod for the value.
std::optional<double> ReferenceNumber(std::u16string_view text);
std::optional<bool> ReferenceBoolean(std::u16string_view text);

}  // namespace quorvex::fuzz

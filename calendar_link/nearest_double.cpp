#include "nearest_double.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace quorvex {
namespace {

// The largest number the conversion builds is the scaled numerator or denominator, about
// 10^(64 + 324) × 2^56, under 1,400 bits.
constexpr int kWords = 48;

// An unsigned integer of fixed capacity, least significant 32-bit word first.
class Natural {
public:
    explicit Natural(std::uint32_t value) {
        words_[0] = value;
        size_ = value != 0 ? 1 : 0;
    }

    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (int i = 0; i < size_; ++i) {
            carry += static_cast<std::uint64_t>(words_[i]) * factor;
            words_[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) words_[size_++] = static_cast<std::uint32_t>(carry);
    }

    void ShiftLeft(int bits) {
        if (size_ == 0 || bits == 0) return;
        const int wordShift = bits / 32;
        const int bitShift = bits % 32;
        words_[size_ + wordShift] = 0;
        for (int i = size_ - 1; i >= 0; --i) {
            const std::uint64_t moved = static_cast<std::uint64_t>(words_[i]) << bitShift;
            words_[i + wordShift + 1] |= static_cast<std::uint32_t>(moved >> 32);
            words_[i + wordShift] = static_cast<std::uint32_t>(moved);
        }
        for (int i = 0; i < wordShift; ++i) words_[i] = 0;
        size_ += wordShift + 1;
        DropHighZeroWords();
    }

    // Halves an even number.
    void HalveExactly() {
        for (int i = 0; i < size_; ++i)
            words_[i] = (words_[i] >> 1) | (i + 1 < size_ ? words_[i + 1] << 31 : 0);
        DropHighZeroWords();
    }

    // *this -= other, where other <= *this.
    void Subtract(const Natural& other) {
        std::int64_t borrow = 0;
        for (int i = 0; i < size_; ++i) {
            std::int64_t d = static_cast<std::int64_t>(words_[i]) - borrow - (i < other.size_ ? other.words_[i] : 0);
            borrow = d < 0 ? 1 : 0;
            words_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
        }
        DropHighZeroWords();
    }

    int BitLength() const {
        return size_ == 0 ? 0 : (size_ - 1) * 32 + std::bit_width(words_[size_ - 1]);
    }
    bool IsZero() const { return size_ == 0; }

    friend bool operator>=(const Natural& a, const Natural& b) {
        if (a.size_ != b.size_) return a.size_ > b.size_;
        for (int i = a.size_ - 1; i >= 0; --i)
            if (a.words_[i] != b.words_[i]) return a.words_[i] > b.words_[i];
        return true;
    }

private:
    void DropHighZeroWords() {
        while (size_ > 0 && words_[size_ - 1] == 0) --size_;
    }

    std::uint32_t words_[kWords] = {};
    int size_ = 0;
};

// The last bit of the smallest subnormal is worth 2^-1074.
constexpr int kLeastExponent = -1074;
constexpr int kSignificandBits = 53;
constexpr std::uint64_t kInfinityBits = 0x7FF0000000000000;

// Past this power of ten any significand of at most kMaxSignificandDigits digits is beyond the
// largest double, or below half the least subnormal: an exponent clamped to it gives the same
// result, and the exponent arithmetic below cannot overflow.
constexpr long kExponentLimit = 1000;
static_assert(kExponentLimit > 308 && kExponentLimit - static_cast<long>(kMaxSignificandDigits) > 323);

}  // namespace

std::optional<double> NearestDouble(std::string_view digits, long exponent) {
    exponent = std::clamp(exponent, -kExponentLimit, kExponentLimit);
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1), ++exponent;
    if (digits.empty()) return 0.0;
    // The value lies in [10^(n - 1 + exponent), 10^(n + exponent)) for n digits.
    const long n = static_cast<long>(digits.size());
    if (n - 1 + exponent > 308) return std::nullopt;  // at least 1e309: beyond the largest double
    if (n + exponent < -323) return 0.0;             // below 1e-324: under half the least subnormal

    // value = numerator / denominator, both whole numbers.
    Natural numerator(0);
    for (const char c : digits) numerator.MultiplyAdd(10, static_cast<std::uint32_t>(c - '0'));
    Natural denominator(1);
    for (long i = 0; i < (exponent < 0 ? -exponent : exponent); ++i)
        (exponent < 0 ? denominator : numerator).MultiplyAdd(10, 0);

    // Scale by 2^-scale so that the quotient has 55 or 56 bits: the 53 kept, a rounding bit and
    // one or two more. Subnormals keep fewer bits: their last bit is worth 2^kLeastExponent.
    int scale = numerator.BitLength() - denominator.BitLength() - (kSignificandBits + 2);
    if (scale < kLeastExponent - 1) scale = kLeastExponent - 1;
    if (scale < 0) {
        numerator.ShiftLeft(-scale);
    } else {
        denominator.ShiftLeft(scale);
    }

    // Long division, one bit at a time; the quotient is below 2^56.
    denominator.ShiftLeft(55);
    std::uint64_t quotient = 0;
    for (int bit = 55;; --bit) {
        if (numerator >= denominator) {
            numerator.Subtract(denominator);
            quotient |= std::uint64_t{1} << bit;
        }
        if (bit == 0) break;
        denominator.HalveExactly();
    }
    bool sticky = !numerator.IsZero();
    while (quotient >= std::uint64_t{1} << (kSignificandBits + 1)) {
        sticky |= (quotient & 1) != 0;
        quotient >>= 1;
        ++scale;
    }

    // Round to nearest, ties to even. The significand's last bit is worth 2^(scale + 1); a carry
    // into the next power of two and the step from subnormal to normal both fall out of adding
    // the significand to the biased exponent field.
    std::uint64_t significand = quotient >> 1;
    if ((quotient & 1) != 0 && (sticky || (significand & 1) != 0)) ++significand;
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(scale + 1 - kLeastExponent) << (kSignificandBits - 1)) + significand;
    if (bits >= kInfinityBits) return std::nullopt;
    return std::bit_cast<double>(bits);
}

}  // namespace quorvex

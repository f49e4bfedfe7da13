#pragma once

#include <cstdint>

namespace quorvex {

// A linear congruential generator that the program never seeds: every run draws the same
// sequence of numbers in [0, 1).
class UnseededRandom {
public:
    double Next() {
        state_ = (state_ * 1140671485u + 12820163u) & 0xFFFFFFu;
        return static_cast<double>(state_) / 16777216.0;
    }

private:
    std::uint32_t state_ = 0x50000;
};

}  // namespace quorvex

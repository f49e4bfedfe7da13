// Local calendar time to the whole second, and its count of seconds on the automation-date scale.
#pragma once

#include <cstdint>

namespace quorvex {

struct LocalTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// Whole seconds since midnight at the start of 30 December 1899, where automation dates count
// from. An integer, so that comparing two readings cannot depend on how a compiler keeps a
// floating-point value (the 32-bit build's x87 registers hold more bits than a stored double).
std::int64_t WholeSeconds(const LocalTime& t);

}  // namespace quorvex

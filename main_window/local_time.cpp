#include "local_time.h"

namespace quorvex {
namespace {

// Days from 1 January 1970 of a Gregorian date from 1601 on, the first year a Windows clock
// reads: the years before March counted from, and so the 400-year eras, are never negative.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = y / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kDaysFrom1899To1970 = 25569;

}  // namespace

std::int64_t WholeSeconds(const LocalTime& t) {
    const std::int64_t days =
        DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) + kDaysFrom1899To1970;
    return days * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second;
}

}  // namespace quorvex

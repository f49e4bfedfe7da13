#include "local_time.h"

#include <cmath>

namespace quorvex {
namespace {

// Days from 1 January 1970 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

constexpr long long kDaysFrom1899To1970 = 25569;

}  // namespace

double ToAutomationDate(const LocalTime& t) {
    const long long days = DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) +
                           kDaysFrom1899To1970;
    const long long seconds = t.hour * 3600LL + t.minute * 60LL + t.second;
    return static_cast<double>(days) + static_cast<double>(seconds) / 86400.0;
}

long long SecondsBetween(double earlier, double later) {
    // Both readings are whole seconds; rounding keeps the float noise out of the count.
    return std::llround((later - earlier) * 86400.0);
}

}  // namespace quorvex

// Local calendar time to the whole second, and its automation-date form.
#pragma once

namespace quorvex {

struct LocalTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// Days since 30 December 1899, with the time of day as the fraction.
double ToAutomationDate(const LocalTime& t);

// Whole seconds from `earlier` to `later`, both automation dates read to the second.
long long SecondsBetween(double earlier, double later);

}  // namespace quorvex

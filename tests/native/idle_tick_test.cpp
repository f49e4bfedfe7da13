#include <gtest/gtest.h>

#include "idle_tick.h"

namespace quorvex::fakes {
namespace {

TEST(IdleTickCost, NoAllocationNoCallOutFourKeysTwoClockReadings) {
    IdleProgram p;
    const long long before = AllocationCount();
    for (int i = 0; i < 100; ++i) p.form.Timer1_Timer();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(p.platform.keyQueries, 400);
    EXPECT_EQ(p.platform.clockReadings, 200);  // the clock stands still: no connect attempt is due
    EXPECT_EQ(p.calendarClass.calls, 0);
    EXPECT_EQ(p.OtherCalls(), 0);
}

}  // namespace
}  // namespace quorvex::fakes

// Polling with a deadline: end-to-end tests wait for a condition, never for a fixed time.
#pragma once

#include <windows.h>

#include <chrono>

namespace quorvex::testbed {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Generous: a passing test never waits this long, and on a machine busy with other tests a cold
// start under emulated 32-bit Wine (a COM server started for the program) has taken over 20 s.
inline constexpr milliseconds kDefaultDeadline{60000};

// Returns true as soon as predicate() holds, false if it still does not hold at the deadline.
template <class Predicate>
bool WaitUntil(Predicate&& predicate, milliseconds deadline = kDefaultDeadline,
               milliseconds poll = milliseconds{10}) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        if (predicate()) return true;
        if (Clock::now() >= end) return false;
        Sleep(static_cast<DWORD>(poll.count()));
    }
}

}  // namespace quorvex::testbed

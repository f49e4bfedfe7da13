// Polling with a deadline: end-to-end tests wait for a condition, never for a fixed time.
#pragma once

#include <windows.h>

#include <chrono>

namespace quorvex::winebed {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Generous: a passing test never waits this long, and on a machine busy with other tests a cold
// start under emulated 32-bit Wine (a COM server started for the program) has taken over 20 s.
inline constexpr milliseconds kDefaultDeadline{60000};

// The conditions waited for last once reached (a window, a journal entry, an exit), so the poll
// only bounds how late one is seen; a watch for a brief lapse polls more often. Each poll costs
// wineserver round trips, about half a millisecond of processor time under emulation.
inline constexpr milliseconds kDefaultPoll{25};

// Returns true as soon as predicate() holds, false if it still does not hold at the deadline.
template <class Predicate>
bool WaitUntil(Predicate&& predicate, milliseconds deadline = kDefaultDeadline,
               milliseconds poll = kDefaultPoll) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        if (predicate()) return true;
        if (Clock::now() >= end) return false;
        Sleep(static_cast<DWORD>(poll.count()));
    }
}

}  // namespace quorvex::winebed

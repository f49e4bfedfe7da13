// What the two hotkey benchmarks share: their command line (the substitute's journal, then
// options of their own), the wait for a program already connected to the calendar application,
// and the count of the requests that reached it.
#pragma once

#include "calendar_journal.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace quorvex::winebed {

inline constexpr DWORD kRepeatMs = 30;  // a keyboard's auto-repeat

// An option written "--name VALUE"; `set` takes the value.
struct BenchmarkOption {
    const char* name;
    std::function<void(const char* value)> set;
};

// A hotkey benchmark's main; `usage` is its synopsis. Reads JOURNAL (the substitute's journal,
// QVX_JOURNAL of the running program, as a Unix or Windows path) and the options; any other
// argument, or `valid` false once they are read, prints the usage and ends with 2. Then waits
// for the program's Attach in the journal (ends with 1 without it) and ends with what `run` does.
int HotkeyBenchmarkMain(int argc, char** argv, const char* usage, const std::vector<BenchmarkOption>& options,
                        const std::function<bool()>& valid, const std::function<int(const JournalReader&)>& run);

// The requests the calendar application has had so far.
std::size_t CountShows(const JournalReader& journal);

}  // namespace quorvex::winebed

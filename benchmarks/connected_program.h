// The hotkey benchmarks measure a program that is already connected to the calendar application.
#pragma once

#include "calendar_journal.h"
#include "text_and_paths.h"

#include <cstdio>
#include <string>

namespace quorvex::winebed {

// True once the substitute's journal shows the program's Attach; otherwise says so on stdout.
inline bool WaitForConnectedProgram(const JournalReader& journal, const std::wstring& journalPath) {
    if (journal.WaitFor("Attach")) return true;
    std::printf("error: no Attach in %s: the program is not connected to the calendar\n", Narrow(journalPath).c_str());
    return false;
}

}  // namespace quorvex::winebed

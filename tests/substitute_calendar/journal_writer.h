// Event journal for tests: when QVX_JOURNAL names a file, one line per event is appended,
//   t=<GetTickCount64> pid=<process id> obj=<object id> <Event>[ <name>=<value>]...
// The file is opened and closed for every line so other processes can read it at any time.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace quorvex::substitute {

// Reads QVX_JOURNAL once; without it the journal is silent.
void OpenJournal();

// `text` is the event name followed by its fields, already separated by single spaces.
void WriteJournal(unsigned long objectId, const std::string& text);

// " result=0x%08X" for a method made to fail, else nothing.
std::string ResultField(std::optional<HRESULT> result);

}  // namespace quorvex::substitute

// Switches that let tests make the server misbehave on purpose, read once from the environment:
//   QVX_FAIL="Method=0x80004005[,Method=...]"   the method does nothing and returns that HRESULT
//   QVX_HANG="Method=ms[,Method=ms]"             the method sleeps that long before answering
//   QVX_LEAVE="Method[,Method]"                  the server exits in the call, without answering
//   QVX_AUTO_DIALOGS=1                            dialogs answer themselves at once
//   QVX_OPTIONS="Key=Value;Key=Value"             what the self-answering options dialog stores
//   QVX_IDLE_MS=ms                                idle time-out (default 30000, 0 = none)
// Method names are matched without regard to case.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvex::substitute {

using NamedTexts = std::vector<std::pair<std::wstring, std::wstring>>;

struct MethodSwitches {
    std::optional<HRESULT> failure;
    DWORD hangMs = 0;
    bool leave = false;
};

struct TestSwitches {
    NamedTexts failures;
    NamedTexts hangs;
    std::vector<std::wstring> leaves;
    bool autoDialogs = false;
    NamedTexts autoOptions;
    DWORD idleMs = 30000;
};

// "A=1,B=2" split at `separator` into trimmed name/value pairs; items without '=' are skipped.
NamedTexts ParseNamedTexts(std::wstring_view text, wchar_t separator);

void LoadTestSwitches();
const TestSwitches& Switches();

MethodSwitches SwitchesFor(std::wstring_view method);

// Sleeps for a requested hang; nothing is pumped meanwhile, like a busy application. Then, if
// asked, leaves in the middle of the call (see LeaveInMidCall).
void HangIfAsked(const MethodSwitches& switches);

}  // namespace quorvex::substitute

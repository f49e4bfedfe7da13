// Programs the test starts: launched with arguments and extra environment, waited for with a
// deadline, and ended, if need be, through their own handle only.
#pragma once

#include "unique_handle.h"
#include "wait_until.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvex::winebed {

// Name and value; no value removes the variable from the child's environment.
using EnvironmentChange = std::pair<std::wstring, std::optional<std::wstring>>;

class ChildProcess {
public:
    // Throws std::runtime_error when the program cannot be started.
    static ChildProcess Launch(const std::wstring& exe, const std::vector<std::wstring>& args = {},
                               const std::vector<EnvironmentChange>& environment = {});
    // The same with the command line as given, for a program that splits its own (msiexec).
    static ChildProcess LaunchCommandLine(const std::wstring& exe, std::wstring commandLine,
                                          const std::vector<EnvironmentChange>& environment = {});

    ChildProcess(ChildProcess&& other) noexcept = default;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    // Ends the process if it still runs: a test never leaves its children behind.
    ~ChildProcess();

    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_.Get(); }
    bool IsRunning() const;
    // True once the process has ended; false when it still runs at the deadline.
    bool WaitForExit(milliseconds deadline = kDefaultDeadline) const;
    // The exit code once the process has ended.
    std::optional<DWORD> ExitCode() const;
    // Ends this process (only this one) and waits for it to be gone.
    bool Terminate(UINT exitCode = 1);

private:
    ChildProcess(win32::UniqueKernelHandle process, DWORD pid) : process_(std::move(process)), pid_(pid) {}

    win32::UniqueKernelHandle process_;
    DWORD pid_ = 0;
};

// Quotes one argument the way CommandLineToArgvW and the C runtime split them.
std::wstring QuoteArgument(const std::wstring& argument);
std::wstring BuildCommandLine(const std::wstring& exe, const std::vector<std::wstring>& args);

// Waits for a process the test did not start (found through a window, say) to end.
bool WaitForProcessExit(DWORD pid, milliseconds deadline = kDefaultDeadline);

}  // namespace quorvex::winebed

#include "child_process.h"

#include "text_and_paths.h"

#include <map>
#include <stdexcept>

namespace quorvex::winebed {
namespace {

struct CaseInsensitiveLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                    static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    }
};

// The current environment with the changes applied, as CreateProcessW takes it: sorted
// "name=value" strings, each ending in a NUL, and one more NUL at the end.
std::wstring BuildEnvironmentBlock(const std::vector<EnvironmentChange>& changes) {
    std::map<std::wstring, std::wstring, CaseInsensitiveLess> variables;
    std::vector<std::wstring> hidden;  // "=C:" style entries keep their place in front
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
            const std::wstring text(entry);
            const auto equals = text.find(L'=', 1);
            if (text.front() == L'=' || equals == std::wstring::npos) {
                hidden.push_back(text);
                continue;
            }
            variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::wstring result;
    for (const auto& entry : hidden) result += entry + L'\0';
    for (const auto& [name, value] : variables) result += name + L'=' + value + L'\0';
    result += L'\0';
    return result;
}

}  // namespace

std::wstring QuoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are escaped, and so is the quote.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');  // they come before the closing quote
    quoted += L'"';
    return quoted;
}

std::wstring BuildCommandLine(const std::wstring& exe, const std::vector<std::wstring>& args) {
    std::wstring line = QuoteArgument(exe);
    for (const auto& arg : args) line += L' ' + QuoteArgument(arg);
    return line;
}

ChildProcess ChildProcess::Launch(const std::wstring& exe, const std::vector<std::wstring>& args,
                                  const std::vector<EnvironmentChange>& environment) {
    return LaunchCommandLine(exe, BuildCommandLine(exe, args), environment);
}

ChildProcess ChildProcess::LaunchCommandLine(const std::wstring& exe, std::wstring commandLine,
                                             const std::vector<EnvironmentChange>& environment) {
    std::wstring block = BuildEnvironmentBlock(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const auto create = [&] {
        return CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                              block.data(), nullptr, &startup, &info) != FALSE;
    };
    // Under load Wine now and then loses a new process in its own start-up, before any of the
    // program has run (one start in several thousand here), and reports ERROR_INTERNAL_ERROR: such a
    // start is tried once more. Any other failure, or a second one, is the test's.
    bool started = create();
    if (!started && GetLastError() == ERROR_INTERNAL_ERROR) started = create();
    if (!started) throw std::runtime_error("cannot start " + Narrow(exe) + ": error " + std::to_string(GetLastError()));
    CloseHandle(info.hThread);
    return ChildProcess(win32::UniqueKernelHandle(info.hProcess), info.dwProcessId);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        if (IsRunning()) Terminate();
        process_ = std::move(other.process_);
        pid_ = other.pid_;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    if (process_ && IsRunning()) Terminate();
}

bool ChildProcess::IsRunning() const {
    return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

bool ChildProcess::WaitForExit(milliseconds deadline) const {
    return process_ && WaitForSingleObject(process_.Get(), static_cast<DWORD>(deadline.count())) == WAIT_OBJECT_0;
}

std::optional<DWORD> ChildProcess::ExitCode() const {
    DWORD code = 0;
    if (IsRunning() || !GetExitCodeProcess(process_.Get(), &code)) return std::nullopt;
    return code;
}

bool ChildProcess::Terminate(UINT exitCode) {
    if (!process_) return false;
    TerminateProcess(process_.Get(), exitCode);
    return WaitForExit();
}

bool WaitForProcessExit(DWORD pid, milliseconds deadline) {
    win32::UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process) return true;  // already gone
    return WaitForSingleObject(process.Get(), static_cast<DWORD>(deadline.count())) == WAIT_OBJECT_0;
}

}  // namespace quorvex::winebed

// The package's custom action StartProgramAgain, after an interactive install that closed a
// running copy: starts the program again for the user who ran msiexec, with that user's own
// rights, as the setup program does. msiexec may run elevated, and a program it started would be
// elevated too (and so would the calendar the program starts). So the new process is made a
// child of the shell, the process that owns the desktop's shell window (or the task bar), and
// takes that process's token, the user's unelevated one. Without a shell (no user session)
// nothing starts.
#include "msi_log.h"

#include "unique_handle.h"

#include <cstddef>
#include <vector>

using namespace quorvex::msi;
using quorvex::win32::UniqueKernelHandle;

namespace {

DWORD ShellProcess() {
    HWND shell = GetShellWindow();
    if (!shell) shell = FindWindowW(L"Shell_TrayWnd", nullptr);
    DWORD pid = 0;
    if (shell) GetWindowThreadProcessId(shell, &pid);
    return pid;
}

// The program, /q (quiet should a copy already run), as a child of parent: whether it started.
bool StartAsChildOf(HANDLE parent, const std::wstring& program) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<std::byte> buffer(size);
    const auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
    bool started = false;
    if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent, sizeof parent, nullptr,
                                  nullptr)) {
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.lpAttributeList = attributes;
        std::wstring commandLine = L"\"" + program + L"\" /q";
        const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
        PROCESS_INFORMATION process{};
        started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                 EXTENDED_STARTUPINFO_PRESENT, nullptr, folder.c_str(), &startup.StartupInfo, &process);
        if (started) {
            // Nothing waits for the program: its handles are let go at once.
            const UniqueKernelHandle thread(process.hThread);
            const UniqueKernelHandle child(process.hProcess);
        }
    }
    DeleteProcThreadAttributeList(attributes);
    return started;
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall StartProgramAgain(MSIHANDLE install) {
    const std::wstring program = Formatted(install, L"[#ProgramExe]");
    const DWORD shell = ShellProcess();
    const UniqueKernelHandle parent(shell ? OpenProcess(PROCESS_CREATE_PROCESS, FALSE, shell) : nullptr);
    if (!parent) {
        Log(install, L"no shell to start " + program + L" for the user: not started");
    } else {
        Log(install, (StartAsChildOf(parent.Get(), program) ? L"started " : L"could not start ") + program +
                         L" as the user, under the shell's process " + std::to_wstring(shell));
    }
    // Never a failure: the installation is done.
    return ERROR_SUCCESS;
}

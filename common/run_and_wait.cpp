#include "run_and_wait.h"

#include <windows.h>

#include "unique_handle.h"

namespace quorvex::win32 {

static_assert(kWaitForEver == INFINITE);

std::optional<std::uint32_t> RunAndWait(const std::wstring& exe, const std::wstring& arguments,
                                        std::uint32_t timeoutMs) {
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return std::nullopt;
    const UniqueKernelHandle process(started.hProcess);
    const UniqueKernelHandle thread(started.hThread);
    DWORD code = 0;
    if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.Get(), &code))
        return std::nullopt;
    return code;
}

}  // namespace quorvex::win32

// The package's custom action: closes a running copy of the program in the installing user's
// session before its files are replaced or removed, as the setup program does (WM_CLOSE to the
// window titled FormQuorvCaller, then a wait for its process to end), and sets QVX_WAS_RUNNING
// so that an interactive install starts the new copy at the end. Under a service account (a
// managed install) there is no such window in the session: a copy that holds its files is then
// left alone and Windows Installer replaces them at the next restart (3010).
#include "unique_handle.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

namespace {

using quorvex::win32::UniqueKernelHandle;
using UniqueMsiHandle = quorvex::win32::UniqueHandle<MSIHANDLE, &MsiCloseHandle>;

constexpr wchar_t kMainTitle[] = L"FormQuorvCaller";
constexpr DWORD kExitDeadlineMs = 10000;
constexpr int kAttempts = 3;

// A line in the /l*v log.
void Log(MSIHANDLE install, const wchar_t* text) {
    const UniqueMsiHandle record(MsiCreateRecord(0));
    MsiRecordSetStringW(record.Get(), 0, text);
    MsiProcessMessage(install, INSTALLMESSAGE_INFO, record.Get());
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall CloseRunningCopy(MSIHANDLE install) {
    bool ran = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const HWND window = FindWindowW(nullptr, kMainTitle);
        if (!window) break;
        ran = true;
        Log(install, L"QuorvexV3_SysTray: closing the running copy");
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
        PostMessageW(window, WM_CLOSE, 0, 0);
        // Without a handle to wait on (another account's process), a pause before looking again.
        if (process) WaitForSingleObject(process.Get(), kExitDeadlineMs);
        else Sleep(1000);
    }
    if (ran) {
        Log(install, FindWindowW(nullptr, kMainTitle)
                         ? L"QuorvexV3_SysTray: the running copy did not close; files in use wait for a restart"
                         : L"QuorvexV3_SysTray: the running copy closed");
        MsiSetPropertyW(install, L"QVX_WAS_RUNNING", L"1");
    }
    // Never a failure: what is still in use is Windows Installer's to handle.
    return ERROR_SUCCESS;
}

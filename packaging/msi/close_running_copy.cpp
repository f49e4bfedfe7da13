// The package's custom action CloseRunningCopy: closes a running copy of the package's own
// program ([#ProgramExe]) in the installing user's session before its file is replaced or
// removed, as the setup program does (WM_CLOSE to the window titled FormQuorvCaller, then a wait
// for its process to end), and sets QVX_WAS_RUNNING so that an interactive install starts the new
// copy at the end. A copy of another installation or a portable one keeps running. Under a
// service account (a managed install) there is no such window in the session: a copy that holds
// its files is then left alone and Windows Installer replaces them at the next restart (3010).
#include "msi_log.h"
#include "running_copy.h"

using namespace quorvex::msi;

extern "C" __declspec(dllexport) UINT __stdcall CloseRunningCopy(MSIHANDLE install) {
    const std::wstring program = Formatted(install, L"[#ProgramExe]");
    if (program.empty() || !FindCopyRunning(program)) return ERROR_SUCCESS;
    Log(install, L"closing the running copy of " + program);
    Log(install, Close(program) ? L"the running copy closed"
                                : L"the running copy did not close; files in use wait for a restart");
    MsiSetPropertyW(install, L"QVX_WAS_RUNNING", L"1");
    // Never a failure: what is still in use is Windows Installer's to handle.
    return ERROR_SUCCESS;
}

// The package's custom action TakeOverSetupInstallations: before anything is costed, the setup
// program's installations that would stand beside this one are removed by their own
// uninstallers ("<folder>\uninstall.exe" /S, which closes only its own copy and removes its
// files, shortcut, logon entry and Apps entry): the installing user's own (HKCU) and the one for
// everyone (HKLM, either architecture's view). So a computer keeps one folder, one Apps entry and
// one logon start. An uninstaller that is missing, does not end or fails stops the install with
// 1603 before it changed anything, the reason on screen and in the log.
//
// RetireUserInstallation is the same removal for one user at that user's logon: the package
// registers it with Active Setup, which Windows runs once for every user who logs on after the
// package was installed or upgraded, before the logon starts of the Run keys. So another user's
// own installation, which the install could not see, never starts beside the computer's copy.
#include "msi_log.h"
#include "run_and_wait.h"
#include "running_copy.h"
#include "setup_entry.h"

#include "unique_handle.h"

#include <optional>

using namespace quorvex::msi;
using quorvex::win32::SetupInstallLocation;
using quorvex::win32::UniqueRegKey;

namespace {

// The uninstaller may wait half a minute for a copy that does not close.
constexpr DWORD kUninstallDeadlineMs = 300000;

struct SetupInstallation {
    const wchar_t* whose;
    HKEY hive;
    REGSAM view;
};

// Removes one installation; false, with the reason shown, when it stays.
bool TakeOver(MSIHANDLE install, const SetupInstallation& setup) {
    const auto folder = SetupInstallLocation(setup.hive, setup.view);
    if (!folder) return true;
    const std::wstring uninstaller = *folder + L"\\uninstall.exe";
    const std::wstring what = L"the setup program's installation " + std::wstring(setup.whose) + L" in " + *folder;
    if (folder->empty() || GetFileAttributesW(uninstaller.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ShowError(install, L"Quorvex System Tray cannot replace " + what + L": its uninstaller " + uninstaller +
                               L" is missing. Remove that installation first (Settings > Apps).");
        return false;
    }
    if (FindCopyRunning(*folder + L"\\QuorvexV3_SysTray.exe")) MsiSetPropertyW(install, L"QVX_WAS_RUNNING", L"1");
    Log(install, L"removing " + what + L": \"" + uninstaller + L"\" /S");
    const auto code = quorvex::win32::RunAndWait(uninstaller, L"/S", kUninstallDeadlineMs);
    Log(install, code ? L"its uninstaller ended with " + std::to_wstring(*code) : L"its uninstaller did not end");
    if (code != 0u || SetupInstallLocation(setup.hive, setup.view).has_value()) {
        ShowError(install, L"Quorvex System Tray cannot replace " + what +
                               (code == 2u ? L": the program running from there could not be closed."
                                           : L": its uninstaller failed.") +
                               L" Remove that installation first (Settings > Apps).");
        return false;
    }
    return true;
}

}  // namespace

// rundll32 "<folder>\logon_step.dll",RetireUserInstallation: there is no install to log to.
extern "C" __declspec(dllexport) void CALLBACK RetireUserInstallation(HWND, HINSTANCE, LPSTR, int) {
    TakeOver(0, {L"for you alone", HKEY_CURRENT_USER, 0});
}

extern "C" __declspec(dllexport) UINT __stdcall TakeOverSetupInstallations(MSIHANDLE install) {
    // An impersonated action's HKEY_CURRENT_USER may be the process's own user: the installing
    // user's hive is opened for it.
    HKEY user = nullptr;
    if (RegOpenCurrentUser(KEY_READ, &user) != ERROR_SUCCESS) user = nullptr;
    const UniqueRegKey userKey(user);
    const SetupInstallation installations[] = {
        {L"for you alone", userKey ? userKey.Get() : HKEY_CURRENT_USER, 0},
        {L"for everyone", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
        {L"for everyone (32-bit)", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY},
    };
    for (const SetupInstallation& setup : installations)
        if (!TakeOver(install, setup)) return ERROR_INSTALL_FAILURE;
    return ERROR_SUCCESS;
}

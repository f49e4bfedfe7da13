// uninstall.exe: waits for the removal it hands over (handover.h) and ends with its outcome; with
// /RetireUser, the per-user step at logon of an installation for everyone (retire.h).
#include "windows_host.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring own(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
        if (length == 0) return static_cast<int>(quorvex::uninstall::kNotStarted);
        if (length < own.size()) {
            own.resize(length);
            break;
        }
        own.resize(own.size() * 2);
    }
    quorvex::uninstall::WindowsHost host;
    const std::wstring arguments = quorvex::uninstall::ArgumentsOf(GetCommandLineW());
    if (arguments == quorvex::uninstall::kRetireUserSwitch)
        return static_cast<int>(quorvex::uninstall::RetireUserInstallation(host, own));
    return static_cast<int>(quorvex::uninstall::HandOver(host, own, arguments));
}

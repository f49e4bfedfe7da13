// The package's custom action RefuseAutoStart, run when AUTOSTART is neither 0 nor 1: stops the
// install with 1603 before anything changed, the reason on screen (basic or full UI) and in the
// log. (Windows Installer's own error action, type 19, writes its text into no log under Wine.)
#include "msi_log.h"

using namespace quorvex::msi;

extern "C" __declspec(dllexport) UINT __stdcall RefuseAutoStart(MSIHANDLE install) {
    ShowError(install, Formatted(install, L"AUTOSTART=[AUTOSTART] is not a choice of [ProductName]: 1 starts it at "
                                          L"logon, 0 does not."));
    return ERROR_INSTALL_FAILURE;
}

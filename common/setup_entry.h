// The setup program's Apps entry, which says where its installation is: read by the uninstaller's
// per-user step and by the Windows Installer package's takeover.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace quorvex::win32 {

inline constexpr wchar_t kSetupUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuorvexV3_SysTray";

// The entry's InstallLocation in that hive and registry view (0: the process's own): none
// without an entry, empty for an entry that names no folder.
std::optional<std::wstring> SetupInstallLocation(HKEY hive, REGSAM view);

}  // namespace quorvex::win32

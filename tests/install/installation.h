// One installation of the program by its installer, seen as a user and Windows see it: the
// folder, the Start-menu shortcut, the Run value and the Apps-list entry in HKCU.
#pragma once

#include "qvx_testbed.h"

#include <optional>
#include <string>

namespace quorvex::testbed {

inline constexpr wchar_t kProductName[] = L"Quorvex System Tray";
inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuorvexV3_SysTray";

class Installation {
public:
    Installation();

    const std::wstring& Folder() const { return folder_; }
    std::wstring Program() const { return folder_ + L"\\QuorvexV3_SysTray.exe"; }
    const std::wstring& Shortcut() const { return shortcut_; }
    // The command line that starts the program at logon, as the installer should write it.
    std::wstring ExpectedRunCommand() const { return L"\"" + Program() + L"\" /c /q"; }

    // Runs the installer (QVX_INSTALLER_EXE) silently; its exit code, or nothing at the deadline.
    std::optional<DWORD> InstallSilently() const;
    // Runs the uninstaller that the Apps list names, silently, and waits for the folder to go.
    bool UninstallSilently() const;

    static std::optional<std::wstring> RunValue();
    static std::optional<std::wstring> UninstallValue(const wchar_t* name);
    static bool UninstallEntryExists();

private:
    std::wstring folder_;
    std::wstring shortcut_;
};

bool FileExists(const std::wstring& path);
// The executable a process runs, as Windows reports it.
std::wstring ProcessImage(DWORD pid);
// The program's main window, of any process or of any but one.
std::optional<WindowInfo> FindMainWindow(DWORD notOfPid = 0);

}  // namespace quorvex::testbed

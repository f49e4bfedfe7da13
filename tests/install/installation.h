// One installation of the program by its installer, seen as a user and Windows see it: the
// folder, the Start-menu shortcut, the Run value and the Apps-list entry, for the user alone
// (HKCU, the user's folders) or for everyone (HKLM, Program Files, the common Start menu).
#pragma once

#include "qvx_testbed.h"

#include <shlobj.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

// A shell folder (FOLDERID_...) of this user; throws std::runtime_error when the shell has none.
std::wstring KnownFolder(REFKNOWNFOLDERID id);

inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunValueName[] = L"QuorvexV3_SysTray";
inline constexpr wchar_t kProductName[] = L"Quorvex System Tray";
inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuorvexV3_SysTray";

// Runs an installer or uninstaller to its end: its exit code, or nothing at the deadline.
std::optional<DWORD> RunToEnd(const std::wstring& exe, const std::vector<std::wstring>& args);

enum class Scope { CurrentUser, AllUsers };

class Installation {
public:
    explicit Installation(Scope scope);

    Scope Of() const { return scope_; }
    // The installer's switch for this scope.
    const wchar_t* Switch() const { return scope_ == Scope::AllUsers ? L"/AllUsers" : L"/CurrentUser"; }
    const std::wstring& Folder() const { return folder_; }
    std::wstring Program() const { return folder_ + L"\\QuorvexV3_SysTray.exe"; }
    std::wstring Uninstaller() const { return folder_ + L"\\uninstall.exe"; }
    const std::wstring& Shortcut() const { return shortcut_; }
    // The command line that starts the program at logon, as the installer should write it.
    std::wstring ExpectedRunCommand() const { return L"\"" + Program() + L"\" /c /q"; }

    // Runs the installer (QVX_INSTALLER_EXE) with /S and the given switches; its exit code, or
    // nothing at the deadline.
    static std::optional<DWORD> RunInstaller(std::initializer_list<std::wstring> switches);
    // Silently, with this scope's switch.
    std::optional<DWORD> InstallSilently() const { return RunInstaller({Switch()}); }
    // Runs the uninstaller that this scope's Apps entry names, silently: its exit code, or nothing
    // without an entry or at the deadline.
    std::optional<DWORD> UninstallSilently() const;

    std::optional<std::wstring> RunValue() const;
    std::optional<std::wstring> UninstallValue(const wchar_t* name) const;
    std::optional<std::uint32_t> UninstallNumber(const wchar_t* name) const;
    bool UninstallEntryExists() const;
    // Whether anything of this scope is there: folder, shortcut, Run value or Apps entry.
    bool AnythingLeft() const;

private:
    HKEY Hive() const { return scope_ == Scope::AllUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

    Scope scope_;
    std::wstring folder_;
    std::wstring shortcut_;
};

bool FileExists(const std::wstring& path);
// The bytes of every file under a folder.
std::uint64_t FolderBytes(const std::wstring& folder);
// The executable a process runs, as Windows reports it.
std::wstring ProcessImage(DWORD pid);
// Whether any process runs the program (by its file name), started or not yet showing a window.
bool ProgramProcessRuns();
// The program's main window, of any process or of any but one.
std::optional<WindowInfo> FindMainWindow(DWORD notOfPid = 0);

// A copy of a program file that does not close: started as at logon, its window's thread
// suspended once the window is there, so that WM_CLOSE waits in its queue; let go at the end.
class FrozenCopy {
public:
    explicit FrozenCopy(const std::wstring& program);
    ~FrozenCopy();
    FrozenCopy(const FrozenCopy&) = delete;
    FrozenCopy& operator=(const FrozenCopy&) = delete;
    bool Frozen() const { return static_cast<bool>(thread_); }

private:
    ChildProcess copy_;
    win32::UniqueKernelHandle thread_;
};

}  // namespace quorvex::winebed

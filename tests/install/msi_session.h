// The Windows Installer package's installation for everyone, as a test under Wine sees it: the
// packages the build made (QVX_MSI, QVX_OLDER_MSI: the same files as an older version; in the
// 32-bit build also QVX_OTHER_MSI: the other architecture's package of the same version, from the
// 64-bit build), msiexec run with its real
// exit code and verbose log, HKLM as either architecture sees it, and a session that leaves no
// copy, package or server behind even when a check failed half-way.
#pragma once

#include "installation.h"

#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

// The calendar application's own setting: an uninstall must leave it as it was.
inline constexpr wchar_t kCalendarOption[] = L"OptionCtrlShiftC";
// Where the package keeps the choices made at install (AUTOSTART, INSTALLFOLDER) for upgrades.
inline constexpr wchar_t kRememberedKey[] = L"Software\\QuorvexV3_SysTray";
inline constexpr DWORD kSuccess = ERROR_SUCCESS;
inline constexpr DWORD kFailed = ERROR_INSTALL_FAILURE;  // 1603
inline constexpr bool k64Bit = sizeof(void*) == 8;

bool UnderWine();
std::wstring WindowsFolder();

// HKLM as this test's architecture sees it, or as the other one does (64-bit Windows keeps a
// 32-bit program's HKLM\Software under WOW6432Node).
enum class View { Own, Other };
std::optional<std::wstring> ReadString(const std::wstring& key, const wchar_t* name, View view = View::Own);
std::optional<DWORD> ReadNumber(const std::wstring& key, const wchar_t* name);
bool KeyExists(const std::wstring& key, View view = View::Own);

// One package file, as msiexec is given it, with its codes read from its Property table.
struct Package {
    explicit Package(const wchar_t* variable);
    bool Installed() const;
    std::wstring UninstallKey() const;

    const std::wstring path;
    const std::wstring productCode;
    const std::wstring version;
};

struct Run {
    std::optional<DWORD> exitCode;  // nothing at the deadline
    std::string log;
};

// Installs a package with a UI level (/qn silent, /qb basic: an interactive install) and
// public properties (each NAME=value, written NAME="value" on msiexec's command line), logging
// everything (/l*v).
Run Install(const Package& package, std::vector<std::wstring> properties = {}, const wchar_t* ui = L"/qn");
std::optional<DWORD> UninstallByProductCode(const Package& package);

// Where the package puts the shortcut for everyone: the common Start menu. Wine 8 puts it in the
// installing user's own.
std::wstring ExpectedShortcut();

// The package's installation: the one for everyone, in its default folder or another.
struct MachineInstall {
    std::wstring folder = Installation(Scope::AllUsers).Folder();
    std::wstring Program() const { return folder + L"\\QuorvexV3_SysTray.exe"; }
    std::wstring RunCommand() const { return L"\"" + Program() + L"\" /c /q"; }
};

std::optional<std::wstring> RunValue();
void CheckInstalledFiles(const MachineInstall& install);

// A recording task bar and the packages; at the end every package is removed, every copy closed.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TrayRecorder& Tray() { return tray_; }
    std::optional<TrayIcon> WaitForIconOf(DWORD pid) const;
    bool DeletedIconOf(std::uint32_t owner) const;
    // Nothing of any package: files, shortcut, logon start, Apps entry, registration.
    bool AnythingLeft(const MachineInstall& install) const;
    bool OtherArchitectureLeft() const;
    static std::wstring OtherArchitectureFolder();

    const Package release;
    const Package older;
    // Only where QVX_OTHER_MSI names a package that is there; a test that needs it says what to
    // build when it is not.
    const std::optional<Package> otherArchitecture;

private:
    TrayRecorder tray_;
};

// What the package wrote into the Apps list, for the package manager's manifests' check: a
// file Msi.txt in the folder QVX_INSTALLED_ENTRIES, one "Msi|value name|value" line each.
void RecordUninstallEntry(const Package& package);

}  // namespace quorvex::winebed

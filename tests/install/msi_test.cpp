// The Windows Installer package under Wine's msiexec, as an administrator deploys it: a silent
// install for everyone (files, Start-menu shortcut, the logon start under HKLM, the Apps entry)
// and the program started as at logon; the public properties AUTOSTART and INSTALLFOLDER; an
// upgrade from an older version over a running copy; a downgrade refused; the same package
// again repairing; an uninstall by product code that leaves nothing of ours. The packages are
// QVX_MSI and QVX_OLDER_MSI (the same files as an older version), so the same test serves
// either architecture. Exit codes are read here, from the Windows side: a Linux shell sees them
// modulo 256.
//
// Where Wine 8's Windows Installer differs from Windows, the checks say so: with ALLUSERS=1 it
// puts the shortcut in the user's Start menu, not the common one; Wine grants every process
// administrator rights, so nothing here shows the elevation prompt or a managed install.
#include "installation.h"

#include <knownfolders.h>
#include <msi.h>
#include <msiquery.h>
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace quorvex::winebed;

namespace {

constexpr wchar_t kCalendarOption[] = L"OptionCtrlShiftC";
constexpr wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Where the package keeps the choices made at install (AUTOSTART, INSTALLFOLDER) for upgrades.
constexpr wchar_t kRememberedKey[] = L"Software\\QuorvexV3_SysTray";
constexpr DWORD kSuccess = ERROR_SUCCESS;
constexpr DWORD kFailed = ERROR_INSTALL_FAILURE;  // 1603
// msiexec at most a few seconds; a loaded machine under emulated 32-bit Wine much longer.
constexpr milliseconds kMsiexecDeadline{120000};

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::wstring WindowsFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetWindowsDirectoryW(folder.data(), MAX_PATH));
    return folder;
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path))) throw std::runtime_error("no known folder");
    std::wstring out(path);
    CoTaskMemFree(path);
    return out;
}

class MsiHandle {
public:
    MsiHandle() = default;
    ~MsiHandle() { if (h_) MsiCloseHandle(h_); }
    MsiHandle(const MsiHandle&) = delete;
    MsiHandle& operator=(const MsiHandle&) = delete;
    MSIHANDLE* Out() { return &h_; }
    MSIHANDLE get() const { return h_; }
private:
    MSIHANDLE h_ = 0;
};

// A value of the package's Property table.
std::wstring PackageProperty(const std::wstring& package, const std::wstring& name) {
    MsiHandle database, view, record;
    const std::wstring query = L"SELECT `Value` FROM `Property` WHERE `Property` = '" + name + L"'";
    if (MsiOpenDatabaseW(package.c_str(), MSIDBOPEN_READONLY, database.Out()) != ERROR_SUCCESS ||
        MsiDatabaseOpenViewW(database.get(), query.c_str(), view.Out()) != ERROR_SUCCESS ||
        MsiViewExecute(view.get(), 0) != ERROR_SUCCESS || MsiViewFetch(view.get(), record.Out()) != ERROR_SUCCESS)
        throw std::runtime_error("cannot read the package's " + Narrow(name));
    std::wstring value(256, L'\0');
    DWORD size = static_cast<DWORD>(value.size());
    MsiRecordGetStringW(record.get(), 1, value.data(), &size);
    value.resize(size);
    return value;
}

// One package file, as msiexec is given it.
struct Package {
    explicit Package(const wchar_t* variable)
        : path(PathFromEnvironment(variable)), productCode(PackageProperty(path, L"ProductCode")),
          version(PackageProperty(path, L"ProductVersion")) {}
    bool Installed() const { return MsiQueryProductStateW(productCode.c_str()) == INSTALLSTATE_DEFAULT; }
    std::wstring UninstallKey() const { return kUninstallRoot + productCode; }

    const std::wstring path;
    const std::wstring productCode;
    const std::wstring version;
};

std::optional<std::wstring> ReadString(const std::wstring& key, const wchar_t* name) {
    std::wstring value(1024, L'\0');
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

std::optional<DWORD> ReadNumber(const std::wstring& key, const wchar_t* name) {
    DWORD value = 0;
    DWORD bytes = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool KeyExists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

std::wstring LogFile() {
    static int count = 0;
    std::wstring temp(MAX_PATH, L'\0');
    temp.resize(GetTempPathW(MAX_PATH, temp.data()));
    return temp + L"qvx_msi_" + std::to_wstring(++count) + L".log";
}

std::string ReadLog(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // /l*v writes UTF-16 on Windows, Wine writes bytes: keep the ASCII either way.
    std::string text;
    for (char c : bytes)
        if (c != '\0') text += c;
    return text;
}

// msiexec with these arguments; its real exit code, or nothing at the deadline.
std::optional<DWORD> Msiexec(std::vector<std::wstring> args) {
    std::wstring system(MAX_PATH, L'\0');
    system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
    ChildProcess msiexec = ChildProcess::Launch(system + L"\\msiexec.exe", args);
    if (!msiexec.WaitForExit(kMsiexecDeadline)) return std::nullopt;
    return msiexec.ExitCode();
}

struct Run {
    std::optional<DWORD> exitCode;
    std::string log;
};

// Installs a package with a UI level (/qn silent, /qb basic: an interactive install) and
// public properties, logging everything (/l*v).
Run Install(const Package& package, std::vector<std::wstring> properties = {}, const wchar_t* ui = L"/qn") {
    const std::wstring log = LogFile();
    std::vector<std::wstring> args{L"/i", package.path, ui, L"/l*v", log};
    args.insert(args.end(), properties.begin(), properties.end());
    Run run{Msiexec(args), {}};
    run.log = ReadLog(log);
    return run;
}

std::optional<DWORD> UninstallByProductCode(const Package& package) {
    return Msiexec({L"/x", package.productCode, L"/qn"});
}

// Where the package puts the shortcut for everyone: the common Start menu. Wine 8 puts it in the
// installing user's own.
std::wstring ExpectedShortcut() {
    return KnownFolder(UnderWine() ? FOLDERID_Programs : FOLDERID_CommonPrograms) + L"\\" + kProductName + L".lnk";
}

// The package's installation: the one for everyone, in its default folder or another.
struct MachineInstall {
    std::wstring folder = Installation(Scope::AllUsers).Folder();
    std::wstring Program() const { return folder + L"\\QuorvexV3_SysTray.exe"; }
    std::wstring RunCommand() const { return L"\"" + Program() + L"\" /c /q"; }
};

std::optional<std::wstring> RunValue() { return Installation(Scope::AllUsers).RunValue(); }

// A recording task bar, and clean-up that leaves no copy, package or server behind even when a
// check failed half-way.
class Session {
public:
    Session() : release(L"QVX_MSI"), older(L"QVX_OLDER_MSI") {
        CloseSubstituteServers();
        if (!tray_.IsFirstTrayWindow()) Note("warning: the recording tray is not the first Shell_TrayWnd");
        WriteCalendarOption(kCalendarOption, L"False");
    }
    ~Session() {
        for (const Package* package : {&release, &older})
            if (package->Installed()) UninstallByProductCode(*package);
        while (const auto main = FindMainWindow()) {
            PostClose(main->window);
            if (!WaitForProcessExit(main->pid)) break;
        }
        CloseSubstituteServers();
        DeleteCalendarOption(kCalendarOption);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TrayRecorder& Tray() { return tray_; }
    std::optional<TrayIcon> WaitForIconOf(DWORD pid) const {
        return tray_.WaitForIcon([&](const TrayIcon& icon) {
            DWORD owner = 0;
            return GetWindowThreadProcessId(icon.OwnerWindow(), &owner) && owner == pid;
        });
    }
    bool DeletedIconOf(std::uint32_t owner) const {
        for (const TrayEvent& e : tray_.Events())
            if (e.record.owner == owner && e.record.message == NIM_DELETE) return true;
        return false;
    }
    // Nothing of the package: files, shortcut, logon start, Apps entry, registration.
    bool AnythingLeft(const MachineInstall& install) const {
        return FileExists(install.folder) || FileExists(ExpectedShortcut()) || RunValue().has_value() ||
               KeyExists(kRememberedKey) ||
               KeyExists(release.UninstallKey()) || KeyExists(older.UninstallKey()) || release.Installed() ||
               older.Installed();
    }

    const Package release;
    const Package older;

private:
    TrayRecorder tray_;
};

// What the package wrote into the Apps list, for the package manager's manifests' check: a
// file Msi.txt in the folder QVX_INSTALLED_ENTRIES, one "Msi|value name|value" line each.
void RecordUninstallEntry(const Package& package) {
    if (!EnvironmentValue(L"QVX_INSTALLED_ENTRIES")) return;
    const std::filesystem::path folder(PathFromEnvironment(L"QVX_INSTALLED_ENTRIES"));
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "Msi.txt", std::ios::trunc);
    out << "Msi|ProductCode|" << Narrow(package.productCode) << "\n";
    for (const wchar_t* name : {L"DisplayName", L"Publisher", L"DisplayVersion"})
        out << "Msi|" << Narrow(name) << "|" << Narrow(ReadString(package.UninstallKey(), name).value_or(L"")) << "\n";
}

void CheckInstalledFiles(const MachineInstall& install) {
    for (const wchar_t* file : {L"QuorvexV3_SysTray.exe", L"README.txt", L"LICENSE.txt", L"icons\\quorvex1.ico",
                                L"icons\\quorvex31.ico"})
        CHECK(FileExists(install.folder + L"\\" + file));
}

}  // namespace

QVX_TEST(silent_install_for_everyone_then_uninstall_by_product_code_over_a_running_copy_leaves_nothing_of_ours) {
    Session s;
    const MachineInstall install;
    const Run run = Install(s.release);
    REQUIRE_EQ(run.exitCode, std::optional<DWORD>{kSuccess});
    CHECK(!ProgramProcessRuns());
    CheckInstalledFiles(install);
    CHECK(FileExists(ExpectedShortcut()));
    CHECK_EQ(RunValue(), std::optional<std::wstring>{install.RunCommand()});

    const std::wstring entry = s.release.UninstallKey();
    CHECK_EQ(ReadString(entry, L"DisplayName"), std::optional<std::wstring>{kProductName});
    CHECK_EQ(ReadString(entry, L"DisplayVersion"), EnvironmentValue(L"QVX_PACKAGE_VERSION"));
    CHECK_EQ(ReadString(entry, L"Publisher"), EnvironmentValue(L"QVX_PUBLISHER"));
    CHECK_EQ(ReadString(entry, L"InstallLocation"), std::optional<std::wstring>{install.folder + L"\\"});
    // The folder's size in KB: the package's own figure (ARPSIZE, the value Size). Settings shows
    // EstimatedSize, which Windows Installer works out itself from the files it installs and
    // Wine 8 leaves at 0.
    const DWORD kilobytes = static_cast<DWORD>(FolderBytes(install.folder) / 1024);
    CHECK_EQ(ReadString(entry, L"Size"), std::optional<std::wstring>{std::to_wstring(kilobytes)});
    if (UnderWine()) CHECK_EQ(ReadNumber(entry, L"EstimatedSize"), std::optional<DWORD>{0});
    // The program's icon (ARPPRODUCTICON), kept where Windows Installer keeps a product's icons;
    // Windows names it in the value DisplayIcon, Wine 8 writes no such value.
    const std::wstring icon = WindowsFolder() + L"\\Installer\\" + s.release.productCode + L"\\QuorvexV3_SysTray.ico";
    CHECK(FileExists(icon));
    CHECK_EQ(ReadString(entry, L"DisplayIcon"), UnderWine() ? std::nullopt : std::optional<std::wstring>{icon});
    CHECK(s.release.Installed());
    // The verbose log names the product it installed.
    CHECK(run.log.find(Narrow(s.release.productCode)) != std::string::npos);
    RecordUninstallEntry(s.release);
    ChildProcess copy = ChildProcess::Launch(install.Program(), {L"/c", L"/q"});
    const auto shown = s.WaitForIconOf(copy.Pid());
    REQUIRE(shown.has_value());
    CHECK(shown->icon.has_value());

    REQUIRE_EQ(UninstallByProductCode(s.release), std::optional<DWORD>{kSuccess});
    // Closed by WM_CLOSE: a clean exit that took its icon away, not a killed process.
    CHECK(copy.WaitForExit());
    CHECK_EQ(copy.ExitCode(), std::optional<DWORD>{0});
    CHECK(s.DeletedIconOf(shown->owner));
    CHECK(!s.AnythingLeft(install));
    CHECK_EQ(ReadCalendarOption(kCalendarOption), std::optional<std::wstring>{L"False"});
}

QVX_TEST(public_properties_autostart_0_and_installfolder_are_honoured_and_kept_by_an_upgrade, 2) {
    struct Case {
        const wchar_t* property;
        const wchar_t* folder;  // nullptr: the default
        bool runValue;
    };
    const Case cases[] = {{L"AUTOSTART=0", nullptr, false},
                          {L"INSTALLFOLDER=C:\\Tools\\Quorvex Tray", L"C:\\Tools\\Quorvex Tray", true}};
    for (const Case& c : Share(cases)) {
        Note(c.property);
        Session s;
        MachineInstall install;
        if (c.folder) install.folder = c.folder;
        const auto check = [&](const Package& package) {
            CheckInstalledFiles(install);
            CHECK(FileExists(ExpectedShortcut()));
            CHECK_EQ(RunValue(), c.runValue ? std::optional<std::wstring>{install.RunCommand()} : std::nullopt);
            CHECK_EQ(ReadString(package.UninstallKey(), L"InstallLocation"), std::optional<std::wstring>{install.folder + L"\\"});
            if (c.folder) CHECK(!FileExists(MachineInstall{}.folder));
        };
        REQUIRE_EQ(Install(s.older, {c.property}).exitCode, std::optional<DWORD>{kSuccess});
        check(s.older);
        // An upgrade without the property keeps the choice the installed version remembered.
        REQUIRE_EQ(Install(s.release).exitCode, std::optional<DWORD>{kSuccess});
        CHECK(!s.older.Installed());
        check(s.release);

        REQUIRE_EQ(UninstallByProductCode(s.release), std::optional<DWORD>{kSuccess});
        CHECK(!s.AnythingLeft(install));
    }
}

QVX_TEST(upgrade_from_an_older_version_over_a_running_copy_leaves_one_copy_and_the_new_version, 2) {
    // An interactive install (basic UI) starts the closed copy again; a silent one does not.
    struct Case {
        const wchar_t* ui;
        bool startsAgain;
    };
    const Case cases[] = {{L"/qb", true}, {L"/qn", false}};
    for (const Case& c : Share(cases)) {
        Note(c.ui);
        Session s;
        const MachineInstall install;
        REQUIRE(s.older.version != s.release.version);
        REQUIRE_EQ(Install(s.older).exitCode, std::optional<DWORD>{kSuccess});
        ChildProcess old = ChildProcess::Launch(install.Program(), {L"/c", L"/q"});
        const auto oldIcon = s.WaitForIconOf(old.Pid());
        REQUIRE(oldIcon.has_value());

        const Run run = Install(s.release, {}, c.ui);
        REQUIRE_EQ(run.exitCode, std::optional<DWORD>{kSuccess});
        CHECK(old.WaitForExit());
        CHECK_EQ(old.ExitCode(), std::optional<DWORD>{0});
        CHECK(s.DeletedIconOf(oldIcon->owner));
        CHECK(run.log.find("closing the running copy") != std::string::npos);
        // One product: the older one replaced, not beside it.
        CHECK(!s.older.Installed());
        CHECK(!KeyExists(s.older.UninstallKey()));
        CHECK(s.release.Installed());
        CHECK_EQ(ReadString(s.release.UninstallKey(), L"DisplayVersion"), std::optional<std::wstring>{s.release.version});
        CheckInstalledFiles(install);
        CHECK_EQ(RunValue(), std::optional<std::wstring>{install.RunCommand()});

        if (c.startsAgain) {
            std::optional<WindowInfo> main;
            REQUIRE(WaitUntil([&] { return (main = FindMainWindow(old.Pid())).has_value(); }));
            CHECK_EQ(ProcessImage(main->pid), install.Program());
            REQUIRE(s.WaitForIconOf(main->pid).has_value());
            CHECK_EQ(s.Tray().Icons().size(), std::size_t{1});
            REQUIRE_EQ(UninstallByProductCode(s.release), std::optional<DWORD>{kSuccess});
            CHECK(WaitForProcessExit(main->pid));
            CHECK(s.Tray().Icons().empty());
        } else {
            // The new copy would be started before msiexec ends.
            CHECK(!ProgramProcessRuns());
        }
    }
}

QVX_TEST(a_downgrade_is_refused_with_1603_and_changes_nothing) {
    Session s;
    const MachineInstall install;
    REQUIRE_EQ(Install(s.release).exitCode, std::optional<DWORD>{kSuccess});

    const Run run = Install(s.older);
    CHECK_EQ(run.exitCode, std::optional<DWORD>{kFailed});
    // The verbose log names the newer product found (Windows also logs the launch condition's
    // message; Wine 8 does not).
    CHECK(run.log.find("WIX_DOWNGRADE_DETECTED = " + Narrow(s.release.productCode)) != std::string::npos);
    CHECK(!s.older.Installed());
    CHECK(!KeyExists(s.older.UninstallKey()));
    CHECK(s.release.Installed());
    CHECK_EQ(ReadString(s.release.UninstallKey(), L"DisplayVersion"), std::optional<std::wstring>{s.release.version});
    CheckInstalledFiles(install);
    CHECK_EQ(RunValue(), std::optional<std::wstring>{install.RunCommand()});
}

QVX_TEST(the_same_package_again_repairs_what_is_missing) {
    Session s;
    const MachineInstall install;
    REQUIRE_EQ(Install(s.release).exitCode, std::optional<DWORD>{kSuccess});
    REQUIRE(DeleteFileW((install.folder + L"\\README.txt").c_str()));
    REQUIRE(DeleteFileW((install.folder + L"\\icons\\quorvex17.ico").c_str()));

    REQUIRE_EQ(Install(s.release).exitCode, std::optional<DWORD>{kSuccess});
    CheckInstalledFiles(install);
    CHECK(FileExists(install.folder + L"\\icons\\quorvex17.ico"));
    CHECK(s.release.Installed());
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

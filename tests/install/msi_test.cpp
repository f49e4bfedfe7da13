// The Windows Installer package under Wine's msiexec, as an administrator deploys it: a silent
// install for everyone (files, Start-menu shortcut, the logon start under HKLM, the Apps entry)
// and the program started as at logon; the public properties AUTOSTART and INSTALLFOLDER, kept
// by an upgrade; an upgrade from an older version over a running copy; a downgrade refused; the
// same package again repairing; an uninstall by product code that leaves nothing of ours. The
// same test serves either architecture (msi_session.h names the packages). Exit codes are read
// here, from the Windows side: a Linux shell sees them modulo 256.
//
// Where Wine 8's Windows Installer differs from Windows, the checks say so: with ALLUSERS=1 it
// puts the shortcut in the user's Start menu, not the common one; it writes EstimatedSize as 0
// and no DisplayIcon; Wine grants every process administrator rights, so nothing here shows the
// elevation prompt or a managed install.
#include "msi_session.h"

#include <shellapi.h>

using namespace quorvex::winebed;

namespace {

// The release installed, whole, and the older version nowhere: one product, not two side by side.
void CheckReleaseAlone(Session& s, const MachineInstall& install) {
    CHECK(!s.older.Installed());
    CHECK(!KeyExists(s.older.UninstallKey()));
    CHECK(s.release.Installed());
    CHECK_EQ(ReadString(s.release.UninstallKey(), L"DisplayVersion"), std::optional<std::wstring>{s.release.version});
    CheckInstalledFiles(install);
    CHECK_EQ(RunValue(), std::optional<std::wstring>{install.RunCommand()});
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
        CheckReleaseAlone(s, install);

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
    CheckReleaseAlone(s, install);
}

QVX_TEST(the_same_package_again_repairs_what_is_missing) {
    Session s;
    const MachineInstall install;
    REQUIRE_EQ(Install(s.release).exitCode, std::optional<DWORD>{kSuccess});
    REQUIRE(DeleteFileW((install.folder + L"\\README.txt").c_str()));
    REQUIRE(DeleteFileW((install.folder + L"\\icons\\quorvex17.ico").c_str()));

    const Run again = Install(s.release);
    REQUIRE_EQ(again.exitCode, std::optional<DWORD>{kSuccess});
    CheckInstalledFiles(install);
    CHECK(FileExists(install.folder + L"\\icons\\quorvex17.ico"));
    CHECK(s.release.Installed());
    // Windows Installer repairs an installed product only when asked (REINSTALL); the package
    // asks itself. Wine 8 puts missing files back even without it, so the log shows the asking.
    CHECK(again.log.find("REINSTALL = ALL") != std::string::npos);
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

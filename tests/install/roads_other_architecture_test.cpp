// The other architecture's setup program for everyone, installed first (its Apps entry and logon
// start in the other registry view, its folder in the other Program Files): this architecture's
// setup program refuses beside it (3) for either scope and changes nothing; the package takes it
// over. Built into the 32-bit test only, as msi_other_architecture_test.cpp is: the machine's own
// Wine has no 32-bit side, and in the 32-bit root both architectures run, as on 64-bit Windows.
#include "msi_session.h"

using namespace quorvex::winebed;

namespace {

// The other build's setup program, or at once one line that says what to build.
std::wstring OtherInstaller() {
    const std::wstring exe = PathFromEnvironment(L"QVX_OTHER_INSTALLER_EXE");
    if (!FileExists(exe))
        Note(L"no " + exe + L": " + EnvironmentValue(L"QVX_OTHER_BUILD_HINT").value_or(L"build the other preset first"));
    REQUIRE(FileExists(exe));
    return exe;
}

// The other architecture's installation for everyone, removed at the end by its own uninstaller.
struct OtherSetup {
    OtherSetup() : installed(RunToEnd(OtherInstaller(), {L"/S", L"/AllUsers"})) {}
    ~OtherSetup() {
        if (const auto folder = Folder()) RunToEnd(*folder + L"\\uninstall.exe", {L"/S"});
    }
    OtherSetup(const OtherSetup&) = delete;
    OtherSetup& operator=(const OtherSetup&) = delete;

    static std::optional<std::wstring> Folder() { return ReadString(kUninstallKey, L"InstallLocation", View::Other); }
    static std::optional<std::wstring> RunValue() { return ReadString(kRunKey, kRunValueName, View::Other); }

    const std::optional<DWORD> installed;
};

}  // namespace

QVX_TEST(the_setup_program_beside_the_other_architecture_s_installation_for_everyone_is_refused, 3) {
    const wchar_t* const switches[] = {L"/CurrentUser", L"/AllUsers", nullptr};
    for (const wchar_t* scopeSwitch : Share(switches)) {
        Note(scopeSwitch ? scopeSwitch : L"no scope");
        Session s;
        const OtherSetup other;
        REQUIRE_EQ(other.installed, std::optional<DWORD>{0});
        const auto folder = OtherSetup::Folder();
        REQUIRE_EQ(folder, std::optional<std::wstring>{Session::OtherArchitectureFolder()});

        const auto code = scopeSwitch ? Installation::RunInstaller({scopeSwitch}) : Installation::RunInstaller({});
        CHECK_EQ(code, std::optional<DWORD>{DWORD{3}});
        for (Scope scope : {Scope::CurrentUser, Scope::AllUsers}) CHECK(!Installation(scope).UninstallEntryExists());
        CHECK(!FileExists(Installation(Scope::AllUsers).Folder()));
        CHECK(!FileExists(Installation(Scope::CurrentUser).Folder()));
        CHECK(FileExists(*folder + L"\\QuorvexV3_SysTray.exe"));
        CHECK_EQ(OtherSetup::RunValue(), std::optional<std::wstring>{L"\"" + *folder + L"\\QuorvexV3_SysTray.exe\" /c /q"});
    }
}

QVX_TEST(the_package_takes_over_the_other_architecture_s_setup_installation_for_everyone) {
    Session s;
    const MachineInstall machine;
    const OtherSetup other;
    REQUIRE_EQ(other.installed, std::optional<DWORD>{0});
    REQUIRE(OtherSetup::Folder().has_value());

    const Run run = Install(s.release);
    REQUIRE_EQ(run.exitCode, std::optional<DWORD>{kSuccess});
    CHECK(run.log.find("removing the setup program's installation for everyone") != std::string::npos);
    CHECK(!OtherSetup::Folder().has_value());
    CHECK(!OtherSetup::RunValue().has_value());
    CHECK(!FileExists(Session::OtherArchitectureFolder()));
    CheckInstalledFiles(machine);
    CHECK_EQ(RunValue(), std::optional<std::wstring>{machine.RunCommand()});
    CHECK(FileExists(ExpectedShortcut()));

    REQUIRE_EQ(UninstallByProductCode(s.release), std::optional<DWORD>{kSuccess});
    CHECK(!s.AnythingLeft(machine));
}

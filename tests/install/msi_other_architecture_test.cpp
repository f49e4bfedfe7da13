// The other architecture's package of the same version, installed first, is replaced by this
// one: one copy on the computer, one start at logon. Built into the 32-bit test only: the
// machine's own Wine has no 32-bit side, so a 32-bit package's custom action never runs there
// (msiexec waits for it for ever); in the 32-bit root both architectures run, as on 64-bit
// Windows.
#include "msi_session.h"

using namespace quorvex::winebed;

QVX_TEST(the_other_architecture_s_package_of_the_same_version_is_replaced_not_kept_beside) {
    Session s;
    const MachineInstall install;
    if (!s.otherArchitecture)
        Note(L"no " + PathFromEnvironment(L"QVX_OTHER_MSI") + L": " +
             EnvironmentValue(L"QVX_OTHER_BUILD_HINT").value_or(L"build the other preset first"));
    REQUIRE(s.otherArchitecture.has_value());
    const Package& other = *s.otherArchitecture;
    REQUIRE(other.productCode != s.release.productCode);
    REQUIRE_EQ(other.version, s.release.version);
    REQUIRE_EQ(Install(other).exitCode, std::optional<DWORD>{kSuccess});
    REQUIRE(FileExists(Session::OtherArchitectureFolder() + L"\\QuorvexV3_SysTray.exe"));
    REQUIRE(ReadString(kRunKey, kRunValueName, View::Other).has_value());

    REQUIRE_EQ(Install(s.release).exitCode, std::optional<DWORD>{kSuccess});
    // One copy on the computer, one start at logon: this architecture's.
    CHECK(!s.OtherArchitectureLeft());
    CHECK(s.release.Installed());
    CheckInstalledFiles(install);
    CHECK_EQ(RunValue(), std::optional<std::wstring>{install.RunCommand()});

    REQUIRE_EQ(UninstallByProductCode(s.release), std::optional<DWORD>{kSuccess});
    CHECK(!s.AnythingLeft(install));
}

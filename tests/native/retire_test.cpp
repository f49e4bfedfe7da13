#include <gtest/gtest.h>

#include "retire.h"

#include <string>
#include <vector>

namespace quorvex::uninstall {
namespace {

// The recording fake of RetireHost: the user's installation, the files there, the uninstaller's end.
class FakeRetireHost final : public RetireHost {
public:
    std::optional<std::wstring> userFolder;
    bool uninstallerThere = true;
    std::optional<std::uint32_t> uninstallerEnds = 0;
    std::vector<std::wstring> runs;

    std::optional<std::wstring> UserInstallation() override { return userFolder; }
    bool FileExists(const std::wstring&) override { return uninstallerThere; }
    std::optional<std::uint32_t> RunAndWait(const std::wstring& exe, const std::wstring& arguments) override {
        runs.push_back(exe + L"|" + arguments);
        return uninstallerEnds;
    }
};

constexpr wchar_t kOwn[] = LR"(C:\Program Files\QuorvexV3_SysTray\uninstall.exe)";
constexpr wchar_t kUserFolder[] = LR"(C:\Users\ann\AppData\Local\Programs\QuorvexV3_SysTray)";

TEST(RetireUserInstallation, RunsTheUsersOwnUninstallerSilentlyAndEndsWithItsOutcome) {
    for (const std::uint32_t outcome : {0u, 2u}) {
        FakeRetireHost host;
        host.userFolder = kUserFolder;
        host.uninstallerEnds = outcome;
        EXPECT_EQ(RetireUserInstallation(host, kOwn), outcome);
        ASSERT_EQ(host.runs.size(), 1u);
        EXPECT_EQ(host.runs[0], std::wstring(kUserFolder) + LR"(\uninstall.exe|/S)");
    }
}

TEST(RetireUserInstallation, LeavesAUserWithoutAnInstallationOfTheirOwnAndItsOwnInstallationAlone) {
    struct Case {
        std::optional<std::wstring> userFolder;
    };
    const Case cases[] = {{std::nullopt},
                          {L""},
                          {LR"(C:\Program Files\QuorvexV3_SysTray)"},
                          {LR"(c:\program files\quorvexv3_systray\)"}};
    for (const Case& c : cases) {
        FakeRetireHost host;
        host.userFolder = c.userFolder;
        EXPECT_EQ(RetireUserInstallation(host, kOwn), 0u);
        EXPECT_TRUE(host.runs.empty()) << (c.userFolder ? std::string(c.userFolder->begin(), c.userFolder->end()) : "none");
    }
}

TEST(RetireUserInstallation, EndsWith2AndRunsNothingWhenTheUninstallerIsMissingOrDoesNotStart) {
    FakeRetireHost missing;
    missing.userFolder = kUserFolder;
    missing.uninstallerThere = false;
    EXPECT_EQ(RetireUserInstallation(missing, kOwn), 2u);
    EXPECT_TRUE(missing.runs.empty());

    FakeRetireHost notStarted;
    notStarted.userFolder = kUserFolder;
    notStarted.uninstallerEnds = std::nullopt;
    EXPECT_EQ(RetireUserInstallation(notStarted, kOwn), 2u);
}

}  // namespace
}  // namespace quorvex::uninstall

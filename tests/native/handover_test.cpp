#include <gtest/gtest.h>

#include "handover.h"

#include <set>
#include <string>
#include <vector>

namespace quorvex::uninstall {
namespace {

using Lines = std::vector<std::wstring>;

// The recording fake of HandoverHost. What the remover does to the work folder is played by removerMovesUs:
// whether it moved the uninstaller's file there (it did unless the removal stopped early).
class FakeHandoverHost final : public HandoverHost {
public:
    Lines log;
    bool workFolder = true;
    bool writes = true;
    std::optional<std::uint32_t> removerEnds = 0;
    bool removerMovesUs = true;

    std::optional<std::wstring> NewWorkFolder() override {
        log.push_back(L"NewWorkFolder");
        if (!workFolder) return std::nullopt;
        return std::wstring(LR"(C:\Temp\qvx1.tmp)");
    }
    bool WriteRemover(const std::wstring& path) override {
        log.push_back(L"WriteRemover(" + path + L")");
        if (writes) files.insert(path);
        return writes;
    }
    std::optional<std::uint32_t> RunAndWait(const std::wstring& exe, const std::wstring& arguments) override {
        log.push_back(L"RunAndWait(" + exe + L"|" + arguments + L")");
        if (removerMovesUs && removerEnds == 0u) files.insert(LR"(C:\Temp\qvx1.tmp\uninstall.exe)");
        return removerEnds;
    }
    bool RemoveFile(const std::wstring& path) override {
        log.push_back(L"RemoveFile(" + path + L")");
        return files.erase(path) == 1;
    }
    bool RemoveFolder(const std::wstring& path) override {
        log.push_back(L"RemoveFolder(" + path + L")");
        return files.empty();
    }
    void DeleteAtRestart(const std::wstring& path) override { log.push_back(L"DeleteAtRestart(" + path + L")"); }

private:
    std::set<std::wstring> files;
};

constexpr wchar_t kOwn[] = LR"(C:\Program Files\QuorvexV3_SysTray\uninstall.exe)";
constexpr wchar_t kRemover[] = LR"(C:\Temp\qvx1.tmp\remove.exe)";

TEST(HandOver, RunsTheRemoverOnItsOwnFolderAndEndsWithItsOutcome) {
    for (const std::uint32_t outcome : {0u, 1u, 2u}) {
        FakeHandoverHost host;
        host.removerEnds = outcome;
        EXPECT_EQ(HandOver(host, kOwn, L"/S"), outcome);
        const std::wstring run = std::wstring(L"RunAndWait(") + kRemover + LR"(|/S /D=C:\Program Files\QuorvexV3_SysTray))";
        ASSERT_GE(host.log.size(), 5u);
        EXPECT_EQ(host.log[2], run);
        EXPECT_EQ(host.log[3], std::wstring(L"RemoveFile(") + kRemover + L")");
        if (outcome == 0) {
            // Its own file, moved beside the remover, is still running: left to the next restart.
            EXPECT_EQ(host.log.back(), LR"(DeleteAtRestart(C:\Temp\qvx1.tmp))");
            EXPECT_EQ(host.log[host.log.size() - 2], LR"(DeleteAtRestart(C:\Temp\qvx1.tmp\uninstall.exe))");
        } else {
            // Nothing was removed, nothing moved: the work folder goes at once.
            EXPECT_EQ(host.log.back(), LR"(RemoveFolder(C:\Temp\qvx1.tmp))");
        }
    }
}

TEST(HandOver, WithPagesPassesNoSwitchButTheFolder) {
    FakeHandoverHost host;
    HandOver(host, kOwn, L"");
    EXPECT_EQ(host.log[2], std::wstring(L"RunAndWait(") + kRemover + LR"(|/D=C:\Program Files\QuorvexV3_SysTray))");
}

TEST(HandOver, WhenTheRemoverCannotBeStartedNothingIsRemovedAndItSaysSo) {
    struct Case {
        const char* name;
        bool workFolder, writes;
        std::optional<std::uint32_t> ends;
    };
    for (const Case& c : {Case{"no work folder", false, true, 0u}, Case{"remover not written", true, false, 0u},
                          Case{"remover not started", true, true, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        FakeHandoverHost host;
        host.workFolder = c.workFolder;
        host.writes = c.writes;
        host.removerEnds = c.ends;
        EXPECT_EQ(HandOver(host, kOwn, L"/S"), 2u) << "the number the uninstaller's callers are told";
        for (const std::wstring& line : host.log) EXPECT_EQ(line.find(L"DeleteAtRestart"), std::wstring::npos) << "leaves nothing";
    }
}

TEST(ArgumentsOf, IsWhatFollowsTheProgramsName) {
    EXPECT_EQ(ArgumentsOf(LR"("C:\Program Files\Q\uninstall.exe" /S)"), L"/S");
    EXPECT_EQ(ArgumentsOf(LR"("C:\Program Files\Q\uninstall.exe")"), L"");
    EXPECT_EQ(ArgumentsOf(LR"(C:\Q\uninstall.exe  /S /X)"), L"/S /X");
    EXPECT_EQ(ArgumentsOf(LR"(uninstall.exe)"), L"");
    EXPECT_EQ(ArgumentsOf(LR"("unclosed /S)"), L"");
    // An empty quoted name, and a quoted name the arguments follow without a blank.
    EXPECT_EQ(ArgumentsOf(LR"("" /S)"), L"/S");
    EXPECT_EQ(ArgumentsOf(LR"("C:\Q\uninstall.exe"/S)"), L"/S");
}

}  // namespace
}  // namespace quorvex::uninstall

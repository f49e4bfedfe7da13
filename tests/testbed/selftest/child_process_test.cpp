// Launching, waiting for and ending child processes, with arguments and environment intact.
#include "check.h"
#include "child_process.h"
#include "child_role.h"
#include "text_and_paths.h"

#include <shellapi.h>

#include <cstdlib>
#include <cstring>

using namespace quorvex::winebed;

namespace {

std::wstring ThisProgram() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The arguments the child must see, each surviving the command line unchanged.
const std::vector<std::wstring> kAwkwardArguments = {
    L"plain", L"two words", L"", L"quote\"inside", L"trailing\\", L"back\\\\slashes\\\"quote", L"tab\there",
};

}  // namespace

int ActAsChild(int argc, char** argv) {
    if (argc >= 1 && std::strcmp(argv[0], "wait") == 0) {
        Sleep(INFINITE);
        return 0;
    }
    if (argc < 2 || std::strcmp(argv[0], "exit") != 0) return 90;
    const int code = std::atoi(argv[1]);
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    bool same = count == static_cast<int>(4 + kAwkwardArguments.size());
    for (std::size_t i = 0; same && i < kAwkwardArguments.size(); ++i) same = kAwkwardArguments[i] == args[4 + i];
    LocalFree(args);
    if (!same) return 91;
    if (EnvironmentValue(kChildValueVariable) != std::wstring(kChildValue)) return 92;
    if (EnvironmentValue(L"QVX_SELFTEST_REMOVED")) return 93;
    return code;
}

QVX_TEST(command_line_quoting_round_trips) {
    for (const auto& argument : kAwkwardArguments) {
        const std::wstring line = BuildCommandLine(L"C:\\dir with space\\x.exe", {argument});
        int count = 0;
        LPWSTR* parsed = CommandLineToArgvW(line.c_str(), &count);
        REQUIRE(parsed != nullptr);
        if (CHECK_EQ(count, 2)) {
            CHECK_EQ(std::wstring(parsed[0]), std::wstring(L"C:\\dir with space\\x.exe"));
            CHECK_EQ(std::wstring(parsed[1]), argument);
        }
        LocalFree(parsed);
    }
}

QVX_TEST(child_gets_arguments_and_environment_and_reports_its_exit_code) {
    SetEnvironmentVariableW(L"QVX_SELFTEST_REMOVED", L"1");
    std::vector<std::wstring> args = {L"--child", L"exit", L"7"};
    args.insert(args.end(), kAwkwardArguments.begin(), kAwkwardArguments.end());
    auto child = ChildProcess::Launch(ThisProgram(), args,
                                      {{kChildValueVariable, kChildValue}, {L"QVX_SELFTEST_REMOVED", std::nullopt}});
    SetEnvironmentVariableW(L"QVX_SELFTEST_REMOVED", nullptr);
    REQUIRE(child.WaitForExit());
    CHECK(!child.IsRunning());
    CHECK_EQ(child.ExitCode(), std::optional<DWORD>(7));
}

QVX_TEST(terminate_ends_only_the_child) {
    auto child = ChildProcess::Launch(ThisProgram(), {L"--child", L"wait"});
    CHECK(!child.WaitForExit(milliseconds{200}));
    CHECK(child.IsRunning());
    CHECK(!child.ExitCode().has_value());
    REQUIRE(child.Terminate(5));
    CHECK_EQ(child.ExitCode(), std::optional<DWORD>(5));
    CHECK(WaitForProcessExit(child.Pid(), milliseconds{0}));
}

QVX_TEST(a_missing_program_throws) {
    bool threw = false;
    try {
        ChildProcess::Launch(L"C:\\no\\such\\program.exe");
    } catch (const std::runtime_error&) {
        threw = true;
    }
    CHECK(threw);
}

// The installer under Wine, as a user meets it: a silent install, the program started as at
// logon, an install over a running copy, and an uninstall that leaves nothing of ours behind.
// The installer is QVX_INSTALLER_EXE, so the same test serves either architecture's installer.
#include "installation.h"

#include <shellapi.h>

#include <string>

using namespace quorvex::testbed;

namespace {

// The calendar application's own setting: the uninstaller must leave it as it was. Its value
// also shows that the installed program read the calendar's options (the tip names the key).
constexpr wchar_t kCalendarOption[] = L"OptionCtrlShiftC";
constexpr wchar_t kTipWithWindowsKey[] = L"Quorvex Quick Launch and hotkey listener (Windows Key-C)";

// A recording task bar, and clean-up that leaves no copy, installation or server behind even
// when a check failed half-way.
class Session {
public:
    Session() {
        CloseSubstituteServers();
        if (!tray_.IsFirstTrayWindow()) Note("warning: the recording tray is not the first Shell_TrayWnd");
        WriteCalendarOption(kCalendarOption, L"False");
    }
    ~Session() {
        if (Installation::UninstallEntryExists()) install_.UninstallSilently();
        while (const auto main = FindMainWindow()) {
            PostClose(main->window);
            if (!WaitForProcessExit(main->pid)) break;
        }
        CloseSubstituteServers();
        DeleteCalendarOption(kCalendarOption);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Installation& Install() const { return install_; }
    TrayRecorder& Tray() { return tray_; }

    // Starts the installed program with the command line the Run value holds.
    ChildProcess StartAsAtLogon() const {
        return ChildProcess::Launch(install_.Program(), {L"/c", L"/q"});
    }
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

private:
    TrayRecorder tray_;
    Installation install_;
};

}  // namespace

QVX_TEST(silent_install_then_uninstall_over_a_running_copy_leaves_nothing_of_ours) {
    Session s;
    const Installation& install = s.Install();
    REQUIRE_EQ(install.InstallSilently(), std::optional<DWORD>{0});

    for (const std::wstring& file : {install.Program(), install.Folder() + L"\\README.txt",
                                     install.Folder() + L"\\LICENSE.txt", install.Folder() + L"\\uninstall.exe",
                                     install.Folder() + L"\\icons\\quorvex1.ico",
                                     install.Folder() + L"\\icons\\quorvex31.ico", install.Shortcut()})
        CHECK(FileExists(file));
    CHECK_EQ(Installation::RunValue(), std::optional<std::wstring>{install.ExpectedRunCommand()});
    CHECK_EQ(Installation::UninstallValue(L"DisplayName"), std::optional<std::wstring>{kProductName});
    CHECK_EQ(Installation::UninstallValue(L"DisplayVersion"),
             std::optional<std::wstring>{EnvironmentValue(L"QVX_PACKAGE_VERSION").value_or(L"?")});
    CHECK_EQ(Installation::UninstallValue(L"InstallLocation"), std::optional<std::wstring>{install.Folder()});
    CHECK_EQ(Installation::UninstallValue(L"UninstallString"),
             std::optional<std::wstring>{L"\"" + install.Folder() + L"\\uninstall.exe\""});

    ChildProcess copy = s.StartAsAtLogon();
    const auto icon = s.WaitForIconOf(copy.Pid());
    REQUIRE(icon.has_value());
    CHECK(icon->icon.has_value());
    CHECK_EQ(icon->tip, std::wstring(kTipWithWindowsKey));

    REQUIRE(install.UninstallSilently());
    // Closed by WM_CLOSE: a clean exit that took its icon away, not a killed process.
    CHECK(copy.WaitForExit());
    CHECK_EQ(copy.ExitCode(), std::optional<DWORD>{0});
    CHECK(s.DeletedIconOf(icon->owner));
    CHECK(!FileExists(install.Folder()));
    CHECK(!FileExists(install.Shortcut()));
    CHECK(!Installation::RunValue().has_value());
    CHECK(!Installation::UninstallEntryExists());
    CHECK_EQ(ReadCalendarOption(kCalendarOption), std::optional<std::wstring>{L"False"});
}

QVX_TEST(install_over_a_running_copy_closes_it_and_starts_the_new_one) {
    Session s;
    const Installation& install = s.Install();
    REQUIRE_EQ(install.InstallSilently(), std::optional<DWORD>{0});
    ChildProcess old = s.StartAsAtLogon();
    const auto oldIcon = s.WaitForIconOf(old.Pid());
    REQUIRE(oldIcon.has_value());

    REQUIRE_EQ(install.InstallSilently(), std::optional<DWORD>{0});
    CHECK(old.WaitForExit());
    CHECK_EQ(old.ExitCode(), std::optional<DWORD>{0});
    CHECK(s.DeletedIconOf(oldIcon->owner));

    std::optional<WindowInfo> main;
    REQUIRE(WaitUntil([&] { return (main = FindMainWindow(old.Pid())).has_value(); }));
    CHECK_EQ(ProcessImage(main->pid), install.Program());
    const auto icon = s.WaitForIconOf(main->pid);
    REQUIRE(icon.has_value());
    CHECK_EQ(s.Tray().Icons().size(), std::size_t{1});

    REQUIRE(install.UninstallSilently());
    CHECK(WaitForProcessExit(main->pid));
    CHECK(s.Tray().Icons().empty());
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

// The installer under Wine, as a user and an administrator meet it, for either scope (the user
// alone, everyone on the computer): a silent install, the program started as at logon, an
// upgrade over a running copy that keeps the scope, an uninstall that leaves nothing of ours
// behind, and a request for the other scope over an installed copy, refused. With its pages: the
// product's name at the bottom, a welcome that says what it does, and a finish page whose "Start"
// box alone decides whether the program starts again after an upgrade over a running copy.
// The installer is QVX_INSTALLER_EXE, so the same test serves either architecture's installer.
// Wine grants every process administrator rights, so the install for everyone runs without the
// elevated second copy that Windows needs.
#include "installation.h"
#include "installer_window.h"

#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace quorvex::winebed;

namespace {

constexpr Scope kScopes[] = {Scope::CurrentUser, Scope::AllUsers};
// The installer's exit code when the other scope is installed already.
constexpr DWORD kOtherScopeInstalled = 3;

// The calendar application's own setting: the uninstaller must leave it as it was. Its value
// also shows that the installed program read the calendar's options (the tip names the key).
constexpr wchar_t kCalendarOption[] = L"OptionCtrlShiftC";
constexpr wchar_t kTipWithWindowsKey[] = L"Quorvex Quick Launch and hotkey listener (Windows Key-C)";

const wchar_t* Name(Scope scope) { return scope == Scope::AllUsers ? L"AllUsers" : L"CurrentUser"; }

std::optional<std::wstring> Expected(const wchar_t* variable) { return EnvironmentValue(variable).value_or(L"?"); }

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
        for (Scope scope : kScopes) {
            const Installation install(scope);
            if (install.UninstallEntryExists()) install.UninstallSilently();
        }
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

    // Starts the installed program with the command line the Run value holds.
    static ChildProcess StartAsAtLogon(const Installation& install) {
        return ChildProcess::Launch(install.Program(), {L"/c", L"/q"});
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
};

// What the installer wrote into the Apps list, for the package manager's manifests' check: in
// the folder QVX_INSTALLED_ENTRIES, a file per scope with one "scope|value name|value" line each.
// Each scope is installed by a share of its own, so each writes its own file.
void RecordUninstallEntry(const Installation& install) {
    if (!EnvironmentValue(L"QVX_INSTALLED_ENTRIES")) return;
    const std::filesystem::path folder(PathFromEnvironment(L"QVX_INSTALLED_ENTRIES"));
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / (Narrow(Name(install.Of())) + ".txt"), std::ios::trunc);
    const std::wstring key = kUninstallKey;
    out << Narrow(Name(install.Of())) << "|ProductCode|" << Narrow(key.substr(key.rfind(L'\\') + 1)) << "\n";
    for (const wchar_t* name : {L"DisplayName", L"Publisher", L"DisplayVersion"})
        out << Narrow(Name(install.Of())) << "|" << Narrow(name) << "|" << Narrow(install.UninstallValue(name).value_or(L""))
            << "\n";
}

// A session in which one scope was installed silently before anything else: the installer's
// exit code, and that scope's installation and the other's.
struct InstalledSession : Session {
    explicit InstalledSession(Scope scope)
        : install(scope), other(scope == Scope::AllUsers ? Scope::CurrentUser : Scope::AllUsers),
          installed(install.InstallSilently()) {}
    const Installation install;
    const Installation other;
    const std::optional<DWORD> installed;
};

}  // namespace

QVX_TEST(silent_install_then_uninstall_over_a_running_copy_leaves_nothing_of_ours, 2) {
    for (Scope scope : Share(kScopes)) {
        Note(std::wstring(L"scope ") + Name(scope));
        InstalledSession s(scope);
        REQUIRE_EQ(s.installed, std::optional<DWORD>{0});
        // Nothing ran before, so a silent install starts nothing.
        CHECK(!ProgramProcessRuns());

        const std::wstring& folder = s.install.Folder();
        for (const std::wstring& file : {s.install.Program(), folder + L"\\README.txt", folder + L"\\LICENSE.txt",
                                         folder + L"\\uninstall.exe", folder + L"\\icons\\quorvex1.ico",
                                         folder + L"\\icons\\quorvex31.ico", s.install.Shortcut()})
            CHECK(FileExists(file));
        CHECK_EQ(s.install.RunValue(), std::optional<std::wstring>{s.install.ExpectedRunCommand()});
        CHECK_EQ(s.install.UninstallValue(L"DisplayName"), std::optional<std::wstring>{kProductName});
        CHECK_EQ(s.install.UninstallValue(L"DisplayVersion"), Expected(L"QVX_PACKAGE_VERSION"));
        CHECK_EQ(s.install.UninstallValue(L"Publisher"), Expected(L"QVX_PUBLISHER"));
        CHECK_EQ(s.install.UninstallValue(L"InstallLocation"), std::optional<std::wstring>{folder});
        CHECK_EQ(s.install.UninstallValue(L"UninstallString"),
                 std::optional<std::wstring>{L"\"" + folder + L"\\uninstall.exe\""});
        // The folder's size in KB, as Settings shows it.
        CHECK_EQ(s.install.UninstallNumber(L"EstimatedSize"),
                 std::optional<std::uint32_t>{static_cast<std::uint32_t>(FolderBytes(folder) / 1024)});
        CHECK(!s.other.AnythingLeft());
        RecordUninstallEntry(s.install);

        ChildProcess copy = Session::StartAsAtLogon(s.install);
        const auto icon = s.WaitForIconOf(copy.Pid());
        REQUIRE(icon.has_value());
        CHECK(icon->icon.has_value());
        CHECK_EQ(icon->tip, std::wstring(kTipWithWindowsKey));

        REQUIRE(s.install.UninstallSilently());
        // Closed by WM_CLOSE: a clean exit that took its icon away, not a killed process.
        CHECK(copy.WaitForExit());
        CHECK_EQ(copy.ExitCode(), std::optional<DWORD>{0});
        CHECK(s.DeletedIconOf(icon->owner));
        CHECK(!s.install.AnythingLeft());
        CHECK(!s.other.AnythingLeft());
        CHECK_EQ(ReadCalendarOption(kCalendarOption), std::optional<std::wstring>{L"False"});
    }
}

QVX_TEST(upgrade_over_a_running_copy_keeps_the_scope_closes_it_and_starts_the_new_one, 2) {
    for (Scope scope : Share(kScopes)) {
        Note(std::wstring(L"scope ") + Name(scope));
        InstalledSession s(scope);
        REQUIRE_EQ(s.installed, std::optional<DWORD>{0});
        ChildProcess old = Session::StartAsAtLogon(s.install);
        const auto oldIcon = s.WaitForIconOf(old.Pid());
        REQUIRE(oldIcon.has_value());

        // No scope on the command line: the installed copy's.
        REQUIRE_EQ(Installation::RunInstaller({}), std::optional<DWORD>{0});
        CHECK(old.WaitForExit());
        CHECK_EQ(old.ExitCode(), std::optional<DWORD>{0});
        CHECK(s.DeletedIconOf(oldIcon->owner));
        CHECK(s.install.UninstallEntryExists());
        CHECK(!s.other.AnythingLeft());

        std::optional<WindowInfo> main;
        REQUIRE(WaitUntil([&] { return (main = FindMainWindow(old.Pid())).has_value(); }));
        CHECK_EQ(ProcessImage(main->pid), s.install.Program());
        const auto icon = s.WaitForIconOf(main->pid);
        REQUIRE(icon.has_value());
        CHECK_EQ(s.Tray().Icons().size(), std::size_t{1});

        REQUIRE(s.install.UninstallSilently());
        CHECK(WaitForProcessExit(main->pid));
        CHECK(s.Tray().Icons().empty());
    }
}

QVX_TEST(the_other_scope_over_an_installed_copy_is_refused_and_changes_nothing, 2) {
    for (Scope scope : Share(kScopes)) {
        Note(std::wstring(L"installed for ") + Name(scope));
        InstalledSession s(scope);
        REQUIRE_EQ(s.installed, std::optional<DWORD>{0});

        CHECK_EQ(s.other.InstallSilently(), std::optional<DWORD>{kOtherScopeInstalled});
        CHECK(!s.other.AnythingLeft());
        CHECK(FileExists(s.install.Program()));
        CHECK_EQ(s.install.RunValue(), std::optional<std::wstring>{s.install.ExpectedRunCommand()});
        CHECK_EQ(s.install.UninstallValue(L"DisplayVersion"), Expected(L"QVX_PACKAGE_VERSION"));
    }
}

QVX_TEST(with_pages_an_upgrade_over_a_running_copy_starts_it_again_only_when_the_finish_page_says_so, 2) {
    const std::wstring version = Expected(L"QVX_PACKAGE_VERSION").value();
    const std::wstring product = kProductName;
    constexpr bool kStartTicked[] = {false, true};
    for (const bool start : Share(kStartTicked)) {
        Note(start ? "Start ticked" : "Start unticked");
        InstalledSession s(Scope::CurrentUser);
        REQUIRE_EQ(s.installed, std::optional<DWORD>{0});
        ChildProcess old = Session::StartAsAtLogon(s.install);
        REQUIRE(s.WaitForIconOf(old.Pid()).has_value());

        ChildProcess installer = ChildProcess::Launch(PathFromEnvironment(L"QVX_INSTALLER_EXE"));
        const auto shown = WaitForTopWindow(product + L" " + version + L" Setup");
        REQUIRE(shown.has_value());
        const InstallerWindow window(shown->window);
        // The window gets its title before its page and bottom line are filled in.
        bool saysWhatItDoes = false;
        bool stockText = false;
        CHECK(WaitUntil([&] {
            for (const std::wstring& text : window.Texts()) {
                saysWhatItDoes |= text.find(L"Setup installs the program for you alone or for everyone") != std::wstring::npos;
                stockText |= text.find(L"system files") != std::wstring::npos;
            }
            return saysWhatItDoes && !window.BrandingText().empty();
        }));
        CHECK_EQ(window.BrandingText(), product + L" " + version);
        CHECK(!stockText);

        // Welcome, parts, folder (the installed copy decides the scope: no page for it), then
        // the files are copied and the finish page comes.
        for (int page = 0; page < 3; ++page) REQUIRE(window.Next());
        std::optional<HWND> box;
        REQUIRE(WaitUntil([&] { return (box = window.Control(L"Start " + product + L" now")).has_value(); },
                          milliseconds{90000}));
        // Closed while the files were copied, and nothing started before the finish page.
        CHECK(old.WaitForExit());
        CHECK(!ProgramProcessRuns());
        SendMessageW(*box, BM_SETCHECK, start ? BST_CHECKED : BST_UNCHECKED, 0);
        window.Finish();
        REQUIRE(installer.WaitForExit(milliseconds{90000}));
        CHECK_EQ(installer.ExitCode(), std::optional<DWORD>{0});
        if (start) {
            std::optional<WindowInfo> main;
            REQUIRE(WaitUntil([&] { return (main = FindMainWindow(old.Pid())).has_value(); }));
            CHECK_EQ(ProcessImage(main->pid), s.install.Program());
        } else {
            // The installer starts the program before it ends, so by now it would run.
            CHECK(!ProgramProcessRuns());
        }
    }
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

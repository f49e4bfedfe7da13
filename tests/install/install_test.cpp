// The installer under Wine, as a user and an administrator meet it, for either scope (the user
// alone, everyone on the computer): a silent install, the program started as at logon, an
// upgrade over a running copy that keeps the scope, an install into a folder named with /D=, an
// uninstall that has left nothing of ours
// behind when it returns, or with exit code 2 nothing removed when the program does not close,
// and a request for the other scope over an installed copy, refused. With its pages: the
// product's name at the bottom, a welcome that says what it does, and a finish page whose "Start"
// box alone decides whether the program starts again after an upgrade over a running copy; the
// uninstaller's, which removes on Uninstall and nothing on Cancel.
// The installer is QVX_INSTALLER_EXE, so the same test serves either architecture's installer.
// Wine grants every process administrator rights, so the install for everyone runs without the
// elevated second copy that Windows needs.
#include "installation.h"
#include "installer_window.h"

#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace quorvex::winebed;

namespace {

constexpr Scope kScopes[] = {Scope::CurrentUser, Scope::AllUsers};
// The installer's and uninstaller's exit codes.
constexpr DWORD kDone = 0;
constexpr DWORD kCancelled = 1;
constexpr DWORD kProgramNotClosed = 2;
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

// Everything the installer wrote for one scope is there.
void CheckInstalled(const Installation& install) {
    const std::wstring& folder = install.Folder();
    for (const std::wstring& file : {install.Program(), folder + L"\\README.txt", folder + L"\\LICENSE.txt",
                                     install.Uninstaller(), folder + L"\\icons\\quorvex1.ico",
                                     folder + L"\\icons\\quorvex31.ico", install.Shortcut()})
        CHECK(FileExists(file));
    CHECK_EQ(install.RunValue(), std::optional<std::wstring>{install.ExpectedRunCommand()});
    CHECK_EQ(install.UninstallValue(L"DisplayName"), std::optional<std::wstring>{kProductName});
}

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
        CheckInstalled(s.install);
        CHECK_EQ(s.install.UninstallValue(L"DisplayVersion"), Expected(L"QVX_PACKAGE_VERSION"));
        CHECK_EQ(s.install.UninstallValue(L"Publisher"), Expected(L"QVX_PUBLISHER"));
        CHECK_EQ(s.install.UninstallValue(L"InstallLocation"), std::optional<std::wstring>{folder});
        CHECK_EQ(s.install.UninstallValue(L"UninstallString"),
                 std::optional<std::wstring>{L"\"" + s.install.Uninstaller() + L"\""});
        CHECK_EQ(s.install.UninstallValue(L"QuietUninstallString"),
                 std::optional<std::wstring>{L"\"" + s.install.Uninstaller() + L"\" /S"});
        // The folder's size in KB, rounded up, as Settings shows it.
        CHECK_EQ(s.install.UninstallNumber(L"EstimatedSize"),
                 std::optional<std::uint32_t>{static_cast<std::uint32_t>((FolderBytes(folder) + 1023) / 1024)});
        CHECK(!s.other.AnythingLeft());
        RecordUninstallEntry(s.install);

        ChildProcess copy = Session::StartAsAtLogon(s.install);
        const auto icon = s.WaitForIconOf(copy.Pid());
        REQUIRE(icon.has_value());
        CHECK(icon->icon.has_value());
        CHECK_EQ(icon->tip, std::wstring(kTipWithWindowsKey));

        // Done when it returns, with nothing left to wait for. Like Windows, Wine deletes no
        // running program's file: the uninstaller's own is gone with its folder too.
        REQUIRE_EQ(s.install.UninstallSilently(), std::optional<DWORD>{kDone});
        CHECK(!FileExists(folder));
        CHECK(!s.install.RunValue().has_value());
        CHECK(!ProgramProcessRuns());
        CHECK(!s.install.AnythingLeft());
        // Closed by WM_CLOSE: a clean exit that took its icon away, not a killed process.
        CHECK(!copy.IsRunning());
        CHECK_EQ(copy.ExitCode(), std::optional<DWORD>{0});
        CHECK(s.DeletedIconOf(icon->owner));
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

        REQUIRE_EQ(s.install.UninstallSilently(), std::optional<DWORD>{kDone});
        CHECK(WaitForProcessExit(main->pid, milliseconds{0}));
        CHECK(s.Tray().Icons().empty());
    }
}

QVX_TEST(a_silent_install_into_a_folder_of_ones_own_keeps_to_it, 2) {
    for (Scope scope : Share(kScopes)) {
        Note(std::wstring(L"scope ") + Name(scope));
        Session session;
        const Installation install(scope);
        // /D= comes last and unquoted, so without spaces here.
        const std::wstring folder = std::wstring(L"C:\\Tools\\Quorvex") + Name(scope);
        const std::wstring program = folder + L"\\QuorvexV3_SysTray.exe";
        REQUIRE_EQ(Installation::RunInstaller({install.Switch(), L"/D=" + folder}), std::optional<DWORD>{kDone});
        CHECK(FileExists(program));
        CHECK(!FileExists(install.Folder()));
        CHECK_EQ(install.UninstallValue(L"InstallLocation"), std::optional<std::wstring>{folder});
        CHECK_EQ(install.RunValue(), std::optional<std::wstring>{L"\"" + program + L"\" /c /q"});
        REQUIRE_EQ(install.UninstallSilently(), std::optional<DWORD>{kDone});
        CHECK(!FileExists(folder));
        CHECK(!install.AnythingLeft());
    }
}

// The uninstaller tries three times, ten seconds each, before it gives up.
QVX_TEST(a_silent_uninstall_that_cannot_close_the_program_ends_with_2_and_removes_nothing, 2) {
    for (Scope scope : Share(kScopes)) {
        Note(std::wstring(L"scope ") + Name(scope));
        InstalledSession s(scope);
        REQUIRE_EQ(s.installed, std::optional<DWORD>{0});
        {
            // The installed program itself: the uninstaller closes only a copy of its own file.
            const FrozenCopy stuck(s.install.Program());
            REQUIRE(stuck.Frozen());
            CHECK_EQ(s.install.UninstallSilently(), std::optional<DWORD>{kProgramNotClosed});
        }
        CheckInstalled(s.install);
        CHECK(s.install.UninstallEntryExists());
    }
}

QVX_TEST(with_pages_the_uninstaller_removes_on_uninstall_and_nothing_on_cancel, 2) {
    const std::wstring title = kProductName + std::wstring(L" ") + Expected(L"QVX_PACKAGE_VERSION").value() + L" Uninstall";
    constexpr bool kConfirm[] = {true, false};
    for (const bool confirm : Share(kConfirm)) {
        Note(confirm ? "Uninstall" : "Cancel");
        InstalledSession s(Scope::CurrentUser);
        REQUIRE_EQ(s.installed, std::optional<DWORD>{0});
        ChildProcess uninstaller = ChildProcess::Launch(s.install.Uninstaller());
        const auto shown = WaitForTopWindow(title);
        REQUIRE(shown.has_value());
        const InstallerWindow window(shown->window);
        CHECK(WaitUntil([&] {
            for (const std::wstring& text : window.Texts())
                if (text == s.install.Folder()) return true;
            return false;
        }));
        if (confirm) {
            REQUIRE(window.Next());
            // The button reads Close from the start; it is enabled once the removal is done.
            REQUIRE(WaitUntil(
                [&] {
                    const auto close = window.Control(L"&Close");
                    return close && IsWindowEnabled(*close);
                },
                milliseconds{90000}));
            window.Finish();
        } else {
            window.Cancel();
        }
        REQUIRE(uninstaller.WaitForExit(milliseconds{90000}));
        CHECK_EQ(uninstaller.ExitCode(), std::optional<DWORD>{confirm ? kDone : kCancelled});
        if (confirm) {
            CHECK(!s.install.AnythingLeft());
        } else {
            CheckInstalled(s.install);
        }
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

// The picture the page shows, as the installer unpacked it for its pages into a folder of its own
// in the temporary folder; empty until it is there.
std::string ShownWelcomePicture() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
        const auto picture = entry.path() / L"modern-wizard.bmp";
        std::ifstream in(picture, std::ios::binary);
        if (in) return {std::istreambuf_iterator<char>(in), {}};
    }
    return {};
}

std::string FileBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The calendar application as Windows knows it: without its ProgID's class it counts as not installed.
void UnregisterCalendar() {
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        RegDeleteTreeW(hive, L"Software\\Classes\\QuorvexV3.Quorvex\\CLSID");
}

std::optional<std::wstring> TextStartingWith(const InstallerWindow& window, const std::wstring& start) {
    for (const std::wstring& text : window.Texts())
        if (text.rfind(start, 0) == 0) return text;
    return std::nullopt;
}

QVX_TEST(with_pages_an_upgrade_over_a_running_copy_starts_it_again_only_when_the_finish_page_says_so, 2) {
    const std::wstring version = Expected(L"QVX_PACKAGE_VERSION").value();
    const std::wstring product = kProductName;
    constexpr wchar_t kCalendarMissing[] = L"needs the Quorvex calendar application, which is not installed";
    struct Case {
        bool start;
        bool calendar;
    };
    constexpr Case kCases[] = {{false, false}, {true, true}};
    for (const Case& c : Share(kCases)) {
        Note(std::string(c.start ? "Start ticked" : "Start unticked") + (c.calendar ? ", calendar registered" : ", no calendar"));
        // A silent install without the calendar says so only in its log: it ends as always.
        if (!c.calendar) UnregisterCalendar();
        InstalledSession s(Scope::CurrentUser);
        REQUIRE_EQ(s.installed, std::optional<DWORD>{0});
        const auto installedKb = s.install.UninstallNumber(L"EstimatedSize");
        REQUIRE(installedKb.has_value());
        ChildProcess old = Session::StartAsAtLogon(s.install);
        REQUIRE(s.WaitForIconOf(old.Pid()).has_value());

        ChildProcess installer = ChildProcess::Launch(PathFromEnvironment(L"QVX_INSTALLER_EXE"));
        const auto shown = WaitForTopWindow(product + L" " + version + L" Setup");
        REQUIRE(shown.has_value());
        const InstallerWindow window(shown->window);
        // The window gets its title before its page and bottom line are filled in.
        std::optional<std::wstring> welcome;
        bool stockText = false;
        CHECK(WaitUntil([&] {
            welcome = TextStartingWith(window, product + L" keeps an icon");
            for (const std::wstring& text : window.Texts()) stockText |= text.find(L"system files") != std::wstring::npos;
            return welcome && !window.BrandingText().empty();
        }));
        CHECK_EQ(window.BrandingText(), product + L" " + version);
        CHECK(!stockText);
        REQUIRE(welcome.has_value());
        CHECK(welcome->find(L"Setup installs the program for you alone or for everyone") != std::wstring::npos);
        // The shortcut begins a line, so no line break can fall inside it.
        CHECK(welcome->find(L"\nCtrl+Shift+C") != std::wstring::npos);
        // The program's own picture, not the packager's.
        std::string picture;
        CHECK(WaitUntil([&] { return !(picture = ShownWelcomePicture()).empty(); }));
        CHECK(picture == FileBytes(PathFromEnvironment(L"QVX_WELCOME_BITMAP")));

        // Welcome, parts, folder (the installed copy decides the scope: no page for it), then
        // the files are copied and the finish page comes. The parts page tells the space the
        // folder takes, as the Apps list does.
        REQUIRE(window.Next());
        std::optional<std::wstring> space;
        CHECK(WaitUntil([&] { return (space = TextStartingWith(window, L"Space required: ")).has_value(); }));
        CHECK_EQ(space, std::optional<std::wstring>{L"Space required: " + std::to_wstring(*installedKb) + L".0 KB"});
        for (int page = 1; page < 3; ++page) REQUIRE(window.Next());
        std::optional<HWND> box;
        REQUIRE(WaitUntil([&] { return (box = window.Control(L"Start " + product + L" now")).has_value(); },
                          milliseconds{90000}));
        // Closed while the files were copied, and nothing started before the finish page.
        CHECK(old.WaitForExit());
        CHECK(!ProgramProcessRuns());
        const auto finish = TextStartingWith(window, product + L" has been installed");
        REQUIRE(finish.has_value());
        CHECK_EQ(finish->find(kCalendarMissing) != std::wstring::npos, !c.calendar);
        SendMessageW(*box, BM_SETCHECK, c.start ? BST_CHECKED : BST_UNCHECKED, 0);
        window.Finish();
        REQUIRE(installer.WaitForExit(milliseconds{90000}));
        CHECK_EQ(installer.ExitCode(), std::optional<DWORD>{0});
        if (c.start) {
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

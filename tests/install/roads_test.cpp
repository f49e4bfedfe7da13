// The roads to an installation together, under Wine, as the README's table has them: the setup
// program for the user alone or for everyone (QVX_INSTALLER_EXE) and the Windows Installer
// package (msi_session.h), one after the other. The package takes over a setup-program
// installation; the setup program is refused beside the package; a refused road changes
// nothing and says why (with the basic UI on screen too); every closer closes only the copy of
// the program file it replaces or removes, and a portable copy keeps running; the package's
// AUTOSTART changes the logon start of an installation; an installation for everyone's step at
// another user's logon removes that user's own; the program an interactive upgrade starts again
// runs under the shell. Wine grants every process administrator rights, so no elevation is seen.
#include "msi_session.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <functional>

using namespace quorvex::winebed;

namespace {

constexpr DWORD kRefused = 3;
constexpr wchar_t kAutoStartValue[] = L"AutoStart";

const wchar_t* Name(Scope scope) { return scope == Scope::AllUsers ? L"for everyone" : L"for the user alone"; }

// The package's session, and the setup program's installations removed first at the end.
struct Roads : Session {
    Roads() = default;
    ~Roads() {
        for (Scope scope : {Scope::CurrentUser, Scope::AllUsers}) {
            const Installation install(scope);
            if (install.UninstallEntryExists()) install.UninstallSilently();
        }
    }
    Roads(const Roads&) = delete;
    Roads& operator=(const Roads&) = delete;
};

ChildProcess StartAsAtLogon(const std::wstring& program) { return ChildProcess::Launch(program, {L"/c", L"/q"}); }

// A copy that is no installation's: the build's own program, run from where it was built.
ChildProcess StartPortableCopy() { return StartAsAtLogon(PathFromEnvironment(L"QVX_PROGRAM_EXE")); }

LRESULT CALLBACK CountClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The main window of a copy that another installation runs (its process is this test's, so
// its program file is no installation's): it counts the close requests it gets and stays.
class ForeignMainWindow {
public:
    ForeignMainWindow() {
        thread_.Run([this] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = CountClose;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"QvxForeignMainWindow";
            RegisterClassW(&wc);
            window_ = CreateWindowExW(0, wc.lpszClassName, kMainTitle, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                      wc.hInstance, nullptr);
        });
    }
    ~ForeignMainWindow() {
        thread_.Run([this] { DestroyWindow(window_); });
    }
    ForeignMainWindow(const ForeignMainWindow&) = delete;
    ForeignMainWindow& operator=(const ForeignMainWindow&) = delete;
    bool Exists() const { return window_ != nullptr; }
    static inline LONG closes = 0;

private:
    UiThread thread_;
    HWND window_ = nullptr;
};

LRESULT CALLBACK CountClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        InterlockedIncrement(&ForeignMainWindow::closes);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool Contains(const std::string& log, const char* text) { return log.find(text) != std::string::npos; }

// The package's installation, whole, and nothing of the setup program's of that scope.
void CheckPackageAlone(Roads& s, const Installation& setup, const MachineInstall& machine) {
    CHECK(s.release.Installed());
    CheckInstalledFiles(machine);
    CHECK_EQ(RunValue(), std::optional<std::wstring>{machine.RunCommand()});
    CHECK(FileExists(ExpectedShortcut()));
    CHECK(!setup.UninstallEntryExists());
    CHECK(!FileExists(setup.Uninstaller()));
    if (setup.Of() == Scope::CurrentUser) {
        CHECK(!FileExists(setup.Folder()));
        CHECK(!setup.RunValue().has_value());
        // Wine 8 puts the package's shortcut where the user's own was.
        if (setup.Shortcut() != ExpectedShortcut()) CHECK(!FileExists(setup.Shortcut()));
    }
}

}  // namespace

// Either setup-program installation, with its copy running, becomes the package's: one folder,
// one Apps entry, one logon start, one shortcut. An interactive install starts the package's
// copy in place of the one it closed; its removal then leaves nothing of either.
QVX_TEST(the_package_takes_over_a_setup_program_installation_and_its_removal_leaves_nothing, 2) {
    for (Scope scope : Share(std::vector<Scope>{Scope::CurrentUser, Scope::AllUsers})) {
        Note(std::wstring(L"setup program ") + Name(scope));
        Roads s;
        const Installation setup(scope);
        const MachineInstall machine;
        REQUIRE_EQ(setup.InstallSilently(), std::optional<DWORD>{0});
        ChildProcess old = StartAsAtLogon(setup.Program());
        const auto oldIcon = s.WaitForIconOf(old.Pid());
        REQUIRE(oldIcon.has_value());

        const Run run = Install(s.release, {}, L"/qb");
        REQUIRE_EQ(run.exitCode, std::optional<DWORD>{kSuccess});
        CHECK(Contains(run.log, "removing the setup program's installation"));
        CHECK(old.WaitForExit());
        CHECK_EQ(old.ExitCode(), std::optional<DWORD>{0});
        CHECK(s.DeletedIconOf(oldIcon->owner));
        CheckPackageAlone(s, setup, machine);
        std::optional<WindowInfo> main;
        REQUIRE(WaitUntil([&] { return (main = FindMainWindow(old.Pid())).has_value(); }));
        CHECK_EQ(ProcessImage(main->pid), machine.Program());

        REQUIRE_EQ(UninstallByProductCode(s.release), std::optional<DWORD>{kSuccess});
        CHECK(WaitForProcessExit(main->pid));
        CHECK(!s.AnythingLeft(machine));
        CHECK(!setup.AnythingLeft());
    }
}

// A setup-program installation whose uninstaller is gone cannot be taken over: the package
// stops with 1603 and its reason, before it changed anything.
QVX_TEST(the_package_over_a_setup_installation_it_cannot_remove_is_refused_and_changes_nothing) {
    Roads s;
    const Installation setup(Scope::CurrentUser);
    const MachineInstall machine;
    REQUIRE_EQ(setup.InstallSilently(), std::optional<DWORD>{0});
    const std::wstring aside = setup.Uninstaller() + L".aside";
    REQUIRE(MoveFileW(setup.Uninstaller().c_str(), aside.c_str()));

    const Run run = Install(s.release);
    CHECK_EQ(run.exitCode, std::optional<DWORD>{kFailed});
    CHECK(Contains(run.log, "uninstall.exe is missing"));
    CHECK(!s.release.Installed());
    CHECK(!KeyExists(s.release.UninstallKey()));
    CHECK(!KeyExists(kRememberedKey));
    CHECK(!FileExists(machine.folder));
    CHECK(!RunValue().has_value());
    CHECK(FileExists(setup.Program()));
    CHECK(FileExists(setup.Shortcut()));
    CHECK_EQ(setup.RunValue(), std::optional<std::wstring>{setup.ExpectedRunCommand()});
    CHECK(setup.UninstallEntryExists());
    // Put back, so that the session can remove it.
    CHECK(MoveFileW(aside.c_str(), setup.Uninstaller().c_str()));
}

// Beside the package the setup program installs nothing, for either scope or as an upgrade:
// exit code 3, and the package's installation and its running copy as they were.
QVX_TEST(the_setup_program_beside_the_package_is_refused_with_3_and_changes_nothing, 3) {
    const wchar_t* const switches[] = {L"/CurrentUser", L"/AllUsers", nullptr};
    for (const wchar_t* scopeSwitch : Share(switches)) {
        Note(scopeSwitch ? scopeSwitch : L"no scope");
        Roads s;
        const MachineInstall machine;
        REQUIRE_EQ(Install(s.release).exitCode, std::optional<DWORD>{kSuccess});
        ChildProcess copy = StartAsAtLogon(machine.Program());
        const auto icon = s.WaitForIconOf(copy.Pid());
        REQUIRE(icon.has_value());

        const auto code = scopeSwitch ? Installation::RunInstaller({scopeSwitch}) : Installation::RunInstaller({});
        CHECK_EQ(code, std::optional<DWORD>{kRefused});
        CHECK(copy.IsRunning());
        CHECK(!s.DeletedIconOf(icon->owner));
        const Installation user(Scope::CurrentUser), everyone(Scope::AllUsers);
        CHECK(!user.UninstallEntryExists());
        CHECK(!user.RunValue().has_value());
        CHECK(!FileExists(user.Folder()));
        CHECK(!everyone.UninstallEntryExists());
        CHECK(!FileExists(everyone.Uninstaller()));
        CHECK(s.release.Installed());
        CheckInstalledFiles(machine);
        CHECK_EQ(RunValue(), std::optional<std::wstring>{machine.RunCommand()});

        REQUIRE_EQ(UninstallByProductCode(s.release), std::optional<DWORD>{kSuccess});
        CHECK(!s.AnythingLeft(machine));
    }
}

namespace {

// One closer at work on its own installation, made first by `install`.
struct Closer {
    const wchar_t* name;
    std::function<std::optional<DWORD>(Roads&)> install;
    std::function<std::optional<DWORD>(Roads&)> act;
    std::wstring program;  // the file it replaces or removes
};

std::vector<Closer> Closers() {
    const Installation user(Scope::CurrentUser), everyone(Scope::AllUsers);
    const MachineInstall machine;
    // The setup program installs and, run again, upgrades in place.
    const auto setup = [](const Installation& i) { return [i](Roads&) { return i.InstallSilently(); }; };
    const auto uninstall = [](const Installation& i) { return [i](Roads&) { return i.UninstallSilently(); }; };
    return {
        {L"setup program for the user alone, again", setup(user), setup(user), user.Program()},
        {L"its uninstaller", setup(user), uninstall(user), user.Program()},
        {L"setup program for everyone, again", setup(everyone), setup(everyone), everyone.Program()},
        {L"its uninstaller", setup(everyone), uninstall(everyone), everyone.Program()},
        {L"the package, upgrading", [](Roads& s) { return Install(s.older).exitCode; },
         [](Roads& s) { return Install(s.release, {}, L"/qb").exitCode; }, machine.Program()},
        {L"the package, removed", [](Roads& s) { return Install(s.release).exitCode; },
         [](Roads& s) { return UninstallByProductCode(s.release); }, machine.Program()},
    };
}

}  // namespace

// A portable copy runs while an installation is upgraded or removed: it keeps running, and the
// installer still does its work.
QVX_TEST(every_closer_leaves_a_portable_copy_running, 3) {
    for (const Closer& c : Share(Closers())) {
        Note(c.name);
        Roads s;
        REQUIRE_EQ(c.install(s), std::optional<DWORD>{0});
        ChildProcess portable = StartPortableCopy();
        const auto icon = s.WaitForIconOf(portable.Pid());
        REQUIRE(icon.has_value());

        CHECK_EQ(c.act(s), std::optional<DWORD>{0});
        CHECK(portable.IsRunning());
        CHECK(!s.DeletedIconOf(icon->owner));
    }
}

// The installation's own copy runs, and so does another installation's: the closer closes its
// own (cleanly, its icon taken away) and sends the other nothing.
QVX_TEST(every_closer_closes_its_own_copy_and_leaves_another_installation_s_running, 3) {
    for (const Closer& c : Share(Closers())) {
        Note(c.name);
        Roads s;
        REQUIRE_EQ(c.install(s), std::optional<DWORD>{0});
        ChildProcess own = StartAsAtLogon(c.program);
        const auto icon = s.WaitForIconOf(own.Pid());
        REQUIRE(icon.has_value());
        const ForeignMainWindow other;
        REQUIRE(other.Exists());
        ForeignMainWindow::closes = 0;

        CHECK_EQ(c.act(s), std::optional<DWORD>{0});
        CHECK(own.WaitForExit());
        CHECK_EQ(own.ExitCode(), std::optional<DWORD>{0});
        CHECK(s.DeletedIconOf(icon->owner));
        CHECK_EQ(ForeignMainWindow::closes, LONG{0});
    }
}

// The package run again on its installation with AUTOSTART=0 takes the logon start away, with
// AUTOSTART=1 puts it back; an upgrade keeps the last choice.
QVX_TEST(autostart_0_and_1_on_the_installed_package_change_the_logon_start_and_an_upgrade_keeps_it) {
    Roads s;
    const MachineInstall machine;
    const auto remembered = [] { return ReadString(kRememberedKey, kAutoStartValue); };
    REQUIRE_EQ(Install(s.older).exitCode, std::optional<DWORD>{kSuccess});
    REQUIRE_EQ(RunValue(), std::optional<std::wstring>{machine.RunCommand()});

    CHECK_EQ(Install(s.older, {L"AUTOSTART=0"}).exitCode, std::optional<DWORD>{kSuccess});
    CHECK(!RunValue().has_value());
    CHECK_EQ(remembered(), std::optional<std::wstring>{L"0"});
    CheckInstalledFiles(machine);

    CHECK_EQ(Install(s.release).exitCode, std::optional<DWORD>{kSuccess});
    CHECK(!s.older.Installed());
    CHECK(!RunValue().has_value());
    CHECK_EQ(remembered(), std::optional<std::wstring>{L"0"});

    CHECK_EQ(Install(s.release, {L"AUTOSTART=1"}).exitCode, std::optional<DWORD>{kSuccess});
    CHECK_EQ(RunValue(), std::optional<std::wstring>{machine.RunCommand()});
    CHECK_EQ(remembered(), std::optional<std::wstring>{L"1"});
    CheckInstalledFiles(machine);

    REQUIRE_EQ(UninstallByProductCode(s.release), std::optional<DWORD>{kSuccess});
    CHECK(!s.AnythingLeft(machine));
}

// Any other AUTOSTART is refused, on a new installation and on an installed one, saying why.
QVX_TEST(an_autostart_other_than_0_or_1_is_refused_with_1603_and_changes_nothing, 2) {
    constexpr bool kInstalledFirst[] = {false, true};
    for (const bool installedFirst : Share(kInstalledFirst)) {
        Note(installedFirst ? "installed" : "not installed");
        Roads s;
        const MachineInstall machine;
        if (installedFirst) REQUIRE_EQ(Install(s.release).exitCode, std::optional<DWORD>{kSuccess});

        const Run run = Install(s.release, {L"AUTOSTART=false"});
        CHECK_EQ(run.exitCode, std::optional<DWORD>{kFailed});
        CHECK(Contains(run.log, "AUTOSTART=false is not a choice"));
        if (installedFirst) {
            CHECK(s.release.Installed());
            CHECK_EQ(RunValue(), std::optional<std::wstring>{machine.RunCommand()});
            CHECK_EQ(ReadString(kRememberedKey, kAutoStartValue), std::optional<std::wstring>{L"1"});
        } else {
            CHECK(!s.AnythingLeft(machine));
        }
    }
}

namespace {

constexpr wchar_t kActiveSetupRoot[] = L"Software\\Microsoft\\Active Setup\\Installed Components\\";

// The user's Apps entry of the setup program kept aside for a while, so that the package does
// not see it: then the user's installation stands for another user's, made before the package
// came and out of its reach.
class EntryAside {
public:
    EntryAside() {
        HKEY created = nullptr;
        moved_ = RegCreateKeyExW(HKEY_CURRENT_USER, kAside, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) ==
                     ERROR_SUCCESS &&
                 RegCopyTreeW(HKEY_CURRENT_USER, kUninstallKey, created) == ERROR_SUCCESS &&
                 RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey) == ERROR_SUCCESS;
        if (created) RegCloseKey(created);
    }
    // Back where it was.
    bool Restore() {
        HKEY created = nullptr;
        const bool back =
            RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) ==
                ERROR_SUCCESS &&
            RegCopyTreeW(HKEY_CURRENT_USER, kAside, created) == ERROR_SUCCESS;
        if (created) RegCloseKey(created);
        RegDeleteTreeW(HKEY_CURRENT_USER, kAside);
        return back;
    }
    bool Moved() const { return moved_; }

private:
    static constexpr wchar_t kAside[] = L"Software\\QvxTestEntryAside";
    bool moved_ = false;
};

// The package's Active Setup entry: the one key under Installed Components whose name is ours.
std::optional<std::wstring> ActiveSetupValue(const wchar_t* name) {
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kActiveSetupRoot, 0, KEY_READ, &root) != ERROR_SUCCESS) return std::nullopt;
    std::optional<std::wstring> found;
    wchar_t sub[256];
    for (DWORD i = 0, size = 256; !found && RegEnumKeyExW(root, i, sub, &size, nullptr, nullptr, nullptr, nullptr) ==
                                                  ERROR_SUCCESS;
         ++i, size = 256) {
        if (ReadString(kActiveSetupRoot + std::wstring(sub), nullptr) != std::optional<std::wstring>{kProductName})
            continue;
        found = ReadString(kActiveSetupRoot + std::wstring(sub), name);
    }
    RegCloseKey(root);
    return found;
}

}  // namespace

// Another user's own installation, made before the installation for everyone: at that user's
// next logon, Active Setup runs the computer's installation's per-user step (as the user, before
// the Run keys' starts), which removes it; so the computer's copy alone starts. For the package
// and for the setup program for everyone. Wine runs no Active Setup: the test runs the step's
// command as Windows would.
QVX_TEST(at_another_user_s_next_logon_the_computer_s_logon_step_removes_that_user_s_own_installation, 2) {
    struct Computer {
        const wchar_t* name;
        std::function<std::optional<DWORD>(Roads&)> install;
        std::function<std::optional<DWORD>(Roads&)> remove;
        std::function<bool(Roads&)> installed;
        std::wstring shortcut;
    };
    const Installation everyone(Scope::AllUsers);
    const Computer computers[] = {
        {L"the package", [](Roads& s) { return Install(s.release).exitCode; },
         [](Roads& s) { return UninstallByProductCode(s.release); }, [](Roads& s) { return s.release.Installed(); },
         ExpectedShortcut()},
        {L"the setup program for everyone", [&](Roads&) { return everyone.InstallSilently(); },
         [&](Roads&) { return everyone.UninstallSilently(); }, [&](Roads&) { return everyone.UninstallEntryExists(); },
         everyone.Shortcut()},
    };
    for (const Computer& c : Share(computers)) {
        Note(c.name);
        Roads s;
        const Installation user(Scope::CurrentUser);
        const MachineInstall machine;
        REQUIRE_EQ(user.InstallSilently(), std::optional<DWORD>{0});
        {
            EntryAside aside;
            REQUIRE(aside.Moved());
            const auto installed = c.install(s);
            CHECK(aside.Restore());
            REQUIRE_EQ(installed, std::optional<DWORD>{0});
        }
        REQUIRE(user.UninstallEntryExists());
        REQUIRE(user.RunValue().has_value());

        // Windows runs the step again for every user when the version rises: the release's, in commas.
        std::wstring version = s.release.version;
        for (wchar_t& ch : version)
            if (ch == L'.') ch = L',';
        CHECK_EQ(ActiveSetupValue(L"Version"), std::optional<std::wstring>{version});
        const auto step = ActiveSetupValue(L"StubPath");
        REQUIRE(step.has_value());
        std::wstring commandLine = *step;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        REQUIRE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &started));
        CloseHandle(started.hThread);
        const DWORD waited = WaitForSingleObject(started.hProcess, 120000);
        CloseHandle(started.hProcess);
        REQUIRE_EQ(waited, DWORD{WAIT_OBJECT_0});

        CHECK(!user.UninstallEntryExists());
        CHECK(!user.RunValue().has_value());
        CHECK(!FileExists(user.Folder()));
        CHECK(c.installed(s));
        CheckInstalledFiles(machine);
        CHECK_EQ(RunValue(), std::optional<std::wstring>{machine.RunCommand()});
        // (Wine 8 puts the package's shortcut where the user's own was, so the user's removal took
        // it; on Windows they are two files.)
        if (user.Shortcut() != c.shortcut) CHECK(FileExists(c.shortcut));

        REQUIRE_EQ(c.remove(s), std::optional<DWORD>{0});
        CHECK(!ActiveSetupValue(L"StubPath").has_value());
        CHECK(!s.AnythingLeft(machine));
        CHECK(!everyone.AnythingLeft());
    }
}

namespace {

// A message box of any process whose text holds this, answered OK: its text.
std::optional<std::wstring> AnswerMessageBoxSaying(const std::wstring& part) {
    std::optional<std::wstring> text;
    WaitUntil([&] {
        for (const WindowInfo& w : ListTopWindows()) {
            if (w.className != L"#32770") continue;
            const auto box = ReadMessageBox(w.window);
            if (box && box->text.find(part) != std::wstring::npos) {
                text = box->text;
                PressDialogButton(w.window, IDOK);
                return true;
            }
        }
        return false;
    });
    return text;
}

}  // namespace

// With the basic UI, a refused install says why on screen too, and ends with 1603 once the
// message is answered: an AUTOSTART that is no choice, a setup-program installation it cannot
// replace.
QVX_TEST(with_the_basic_ui_a_refused_package_says_why_on_screen, 2) {
    struct Case {
        const wchar_t* property;
        bool setupWithoutUninstaller;
        const wchar_t* reason;
    };
    const Case cases[] = {{L"AUTOSTART=false", false, L"AUTOSTART=false is not a choice"},
                          {nullptr, true, L"uninstall.exe is missing"}};
    for (const Case& c : Share(cases)) {
        Note(c.reason);
        Roads s;
        const Installation setup(Scope::CurrentUser);
        const std::wstring aside = setup.Uninstaller() + L".aside";
        if (c.setupWithoutUninstaller) {
            REQUIRE_EQ(setup.InstallSilently(), std::optional<DWORD>{0});
            REQUIRE(MoveFileW(setup.Uninstaller().c_str(), aside.c_str()));
        }
        std::wstring system(MAX_PATH, L'\0');
        system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
        std::vector<std::wstring> args{L"/i", s.release.path, L"/qb"};
        if (c.property) args.push_back(c.property);
        ChildProcess msiexec = ChildProcess::Launch(system + L"\\msiexec.exe", args);

        const auto shown = AnswerMessageBoxSaying(c.reason);
        CHECK(shown.has_value());
        REQUIRE(msiexec.WaitForExit(milliseconds{120000}));
        CHECK_EQ(msiexec.ExitCode(), std::optional<DWORD>{kFailed});
        CHECK(!s.release.Installed());
        if (c.setupWithoutUninstaller) {
            CHECK(setup.UninstallEntryExists());
            CHECK(MoveFileW(aside.c_str(), setup.Uninstaller().c_str()));
        }
    }
}

namespace {

DWORD ParentOf(DWORD pid) {
    const quorvex::win32::UniqueKernelHandle snapshot =
        quorvex::win32::OwnFileHandle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
        if (entry.th32ProcessID == pid) return entry.th32ParentProcessID;
    return 0;
}

}  // namespace

// The program an interactive upgrade starts again is the shell's child, with the shell's token
// (the user's own, unelevated), not msiexec's, which may be elevated. Wine grants every process
// administrator rights, so only the parent shows here: the test's recording task bar is the shell.
QVX_TEST(an_interactive_upgrade_starts_the_program_again_under_the_shell_not_under_msiexec) {
    Roads s;
    const MachineInstall machine;
    REQUIRE_EQ(Install(s.older).exitCode, std::optional<DWORD>{kSuccess});
    ChildProcess old = StartAsAtLogon(machine.Program());
    REQUIRE(s.WaitForIconOf(old.Pid()).has_value());

    const Run run = Install(s.release, {}, L"/qb");
    REQUIRE_EQ(run.exitCode, std::optional<DWORD>{kSuccess});
    std::optional<WindowInfo> main;
    REQUIRE(WaitUntil([&] { return (main = FindMainWindow(old.Pid())).has_value(); }));
    HWND shell = GetShellWindow();
    if (!shell) shell = FindWindowW(L"Shell_TrayWnd", nullptr);
    DWORD shellPid = 0;
    REQUIRE(shell && GetWindowThreadProcessId(shell, &shellPid));
    CHECK_EQ(ParentOf(main->pid), shellPid);
    CHECK(Contains(run.log, "as the user, under the shell's process"));
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

#include "msi_session.h"

#include <msi.h>
#include <msiquery.h>
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace quorvex::winebed {
namespace {

constexpr wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// msiexec at most a few seconds; a loaded machine under emulated 32-bit Wine much longer.
constexpr milliseconds kMsiexecDeadline{120000};

using UniqueMsiHandle = quorvex::win32::UniqueHandle<MSIHANDLE, &MsiCloseHandle>;

// A value of the package's Property table.
std::wstring PackageProperty(const std::wstring& package, const std::wstring& name) {
    UniqueMsiHandle database, view, record;
    const std::wstring query = L"SELECT `Value` FROM `Property` WHERE `Property` = '" + name + L"'";
    if (MsiOpenDatabaseW(package.c_str(), MSIDBOPEN_READONLY, database.Put()) != ERROR_SUCCESS ||
        MsiDatabaseOpenViewW(database.Get(), query.c_str(), view.Put()) != ERROR_SUCCESS ||
        MsiViewExecute(view.Get(), 0) != ERROR_SUCCESS || MsiViewFetch(view.Get(), record.Put()) != ERROR_SUCCESS)
        throw std::runtime_error("cannot read the package's " + Narrow(name));
    std::wstring value(256, L'\0');
    DWORD size = static_cast<DWORD>(value.size());
    MsiRecordGetStringW(record.Get(), 1, value.data(), &size);
    value.resize(size);
    return value;
}

std::wstring LogFile() {
    static int count = 0;
    std::wstring temp(MAX_PATH, L'\0');
    temp.resize(GetTempPathW(MAX_PATH, temp.data()));
    return temp + L"qvx_msi_" + std::to_wstring(++count) + L".log";
}

std::string ReadLog(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // /l*v writes UTF-16 on Windows, Wine writes bytes: keep the ASCII either way.
    std::string text;
    for (char c : bytes)
        if (c != '\0') text += c;
    return text;
}

// A public property on msiexec's command line as Windows Installer documents it: NAME="value", a
// quote in the value doubled. Quoted as a whole ("NAME=value"), Wine 10's msiexec refuses it (1639).
std::wstring PropertyArgument(const std::wstring& property) {
    const auto equals = property.find(L'=');
    if (equals == std::wstring::npos) return property;
    std::wstring text = property.substr(0, equals + 1) + L'"';
    for (wchar_t c : property.substr(equals + 1)) {
        text += c;
        if (c == L'"') text += L'"';
    }
    return text + L'"';
}

// msiexec with these arguments and public properties (NAME=value); its real exit code, or nothing
// at the deadline.
std::optional<DWORD> Msiexec(const std::vector<std::wstring>& args, const std::vector<std::wstring>& properties = {}) {
    std::wstring system(MAX_PATH, L'\0');
    system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
    const std::wstring exe = system + L"\\msiexec.exe";
    std::wstring line = BuildCommandLine(exe, args);
    for (const auto& property : properties) line += L' ' + PropertyArgument(property);
    ChildProcess msiexec = ChildProcess::LaunchCommandLine(exe, line);
    if (!msiexec.WaitForExit(kMsiexecDeadline)) return std::nullopt;
    return msiexec.ExitCode();
}

std::optional<Package> OtherArchitecturePackage() {
    if (!EnvironmentValue(L"QVX_OTHER_MSI") || !FileExists(PathFromEnvironment(L"QVX_OTHER_MSI"))) return std::nullopt;
    return Package(L"QVX_OTHER_MSI");
}

}  // namespace

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::wstring WindowsFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetWindowsDirectoryW(folder.data(), MAX_PATH));
    return folder;
}

Package::Package(const wchar_t* variable)
    : path(PathFromEnvironment(variable)), productCode(PackageProperty(path, L"ProductCode")),
      version(PackageProperty(path, L"ProductVersion")) {}
bool Package::Installed() const { return MsiQueryProductStateW(productCode.c_str()) == INSTALLSTATE_DEFAULT; }
std::wstring Package::UninstallKey() const { return kUninstallRoot + productCode; }

std::optional<std::wstring> ReadString(const std::wstring& key, const wchar_t* name, View view) {
    std::wstring value(1024, L'\0');
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    const DWORD flags = RRF_RT_REG_SZ | (view == View::Own ? 0 : k64Bit ? RRF_SUBKEY_WOW6432KEY : RRF_SUBKEY_WOW6464KEY);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, flags, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

std::optional<DWORD> ReadNumber(const std::wstring& key, const wchar_t* name) {
    DWORD value = 0;
    DWORD bytes = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool KeyExists(const std::wstring& key, View view) {
    HKEY handle = nullptr;
    const REGSAM access = KEY_READ | (view == View::Own ? 0 : k64Bit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, access, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

Run Install(const Package& package, std::vector<std::wstring> properties, const wchar_t* ui) {
    const std::wstring log = LogFile();
    Run run{Msiexec({L"/i", package.path, ui, L"/l*v", log}, properties), {}};
    run.log = ReadLog(log);
    return run;
}

std::optional<DWORD> UninstallByProductCode(const Package& package) {
    return Msiexec({L"/x", package.productCode, L"/qn"});
}

std::wstring ExpectedShortcut() {
    return KnownFolder(UnderWine() ? FOLDERID_Programs : FOLDERID_CommonPrograms) + L"\\" + kProductName + L".lnk";
}

std::optional<std::wstring> RunValue() { return Installation(Scope::AllUsers).RunValue(); }

Session::Session() : release(L"QVX_MSI"), older(L"QVX_OLDER_MSI"), otherArchitecture(OtherArchitecturePackage()) {
    CloseSubstituteServers();
    if (!tray_.IsFirstTrayWindow()) Note("warning: the recording tray is not the first Shell_TrayWnd");
    WriteCalendarOption(kCalendarOption, L"False");
}

Session::~Session() {
    for (const Package* package : {&release, &older, otherArchitecture ? &*otherArchitecture : nullptr})
        if (package && package->Installed()) UninstallByProductCode(*package);
    while (const auto main = FindMainWindow()) {
        PostClose(main->window);
        if (!WaitForProcessExit(main->pid)) break;
    }
    CloseSubstituteServers();
    DeleteCalendarOption(kCalendarOption);
}

std::optional<TrayIcon> Session::WaitForIconOf(DWORD pid) const {
    return tray_.WaitForIcon([&](const TrayIcon& icon) {
        DWORD owner = 0;
        return GetWindowThreadProcessId(icon.OwnerWindow(), &owner) && owner == pid;
    });
}

bool Session::DeletedIconOf(std::uint32_t owner) const {
    for (const TrayEvent& e : tray_.Events())
        if (e.record.owner == owner && e.record.message == NIM_DELETE) return true;
    return false;
}

bool Session::AnythingLeft(const MachineInstall& install) const {
    return FileExists(install.folder) || FileExists(ExpectedShortcut()) || RunValue().has_value() ||
           KeyExists(kRememberedKey) || KeyExists(release.UninstallKey()) || KeyExists(older.UninstallKey()) ||
           release.Installed() || older.Installed() || OtherArchitectureLeft();
}

bool Session::OtherArchitectureLeft() const {
    return FileExists(OtherArchitectureFolder()) || ReadString(kRunKey, kRunValueName, View::Other).has_value() ||
           KeyExists(kRememberedKey, View::Other) ||
           (otherArchitecture && (KeyExists(otherArchitecture->UninstallKey(), View::Other) || otherArchitecture->Installed()));
}

// A 32-bit process has no known folder for the 64-bit Program Files; Windows names it in
// ProgramW6432.
std::wstring Session::OtherArchitectureFolder() {
    return (k64Bit ? KnownFolder(FOLDERID_ProgramFilesX86) : EnvironmentValue(L"ProgramW6432").value_or(L"?")) +
           L"\\QuorvexV3_SysTray";
}

void RecordUninstallEntry(const Package& package) {
    if (!EnvironmentValue(L"QVX_INSTALLED_ENTRIES")) return;
    const std::filesystem::path folder(PathFromEnvironment(L"QVX_INSTALLED_ENTRIES"));
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "Msi.txt", std::ios::trunc);
    out << "Msi|ProductCode|" << Narrow(package.productCode) << "\n";
    for (const wchar_t* name : {L"DisplayName", L"Publisher", L"DisplayVersion"})
        out << "Msi|" << Narrow(name) << "|" << Narrow(ReadString(package.UninstallKey(), name).value_or(L"")) << "\n";
}

void CheckInstalledFiles(const MachineInstall& install) {
    for (const wchar_t* file : {L"QuorvexV3_SysTray.exe", L"README.txt", L"LICENSE.txt", L"icons\\quorvex1.ico",
                                L"icons\\quorvex31.ico"})
        CHECK(FileExists(install.folder + L"\\" + file));
}

}  // namespace quorvex::winebed

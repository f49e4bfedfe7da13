#include "installation.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <stdexcept>

namespace quorvex::testbed {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValueName[] = L"QuorvexV3_SysTray";
// Installers run at most a few seconds; a loaded machine under Wine may take much longer.
constexpr milliseconds kInstallerDeadline{90000};

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path))) throw std::runtime_error("no known folder");
    std::wstring out(path);
    CoTaskMemFree(path);
    return out;
}

std::optional<std::wstring> ReadString(const wchar_t* key, const wchar_t* name) {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

// "C:\path\uninstall.exe" -> C:\path\uninstall.exe
std::wstring Unquoted(const std::wstring& text) {
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

Installation::Installation()
    : folder_(KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\QuorvexV3_SysTray"),
      shortcut_(KnownFolder(FOLDERID_Programs) + L"\\" + kProductName + L".lnk") {}

std::optional<DWORD> Installation::InstallSilently() const {
    ChildProcess installer = ChildProcess::Launch(PathFromEnvironment(L"QVX_INSTALLER_EXE"), {L"/S"});
    if (!installer.WaitForExit(kInstallerDeadline)) return std::nullopt;
    return installer.ExitCode();
}

bool Installation::UninstallSilently() const {
    const auto command = UninstallValue(L"UninstallString");
    if (!command) return false;
    // The uninstaller hands over to a copy of itself in the temporary folder and returns at
    // once; that copy removes the folder.
    ChildProcess uninstaller = ChildProcess::Launch(Unquoted(*command), {L"/S"});
    if (!uninstaller.WaitForExit(kInstallerDeadline) || uninstaller.ExitCode() != 0u) return false;
    return WaitUntil([&] { return !FileExists(folder_) && !UninstallEntryExists(); }, kInstallerDeadline);
}

std::optional<std::wstring> Installation::RunValue() { return ReadString(kRunKey, kRunValueName); }

std::optional<std::wstring> Installation::UninstallValue(const wchar_t* name) { return ReadString(kUninstallKey, name); }

bool Installation::UninstallEntryExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring ProcessImage(DWORD pid) {
    win32::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    std::wstring path(MAX_PATH, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &size)) return {};
    path.resize(size);
    return path;
}

std::optional<WindowInfo> FindMainWindow(DWORD notOfPid) {
    for (const WindowInfo& w : ListTopWindows())
        if (w.title == kMainTitle && w.pid != notOfPid) return w;
    return std::nullopt;
}

}  // namespace quorvex::testbed

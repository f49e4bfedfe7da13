#include "installation.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <filesystem>
#include <stdexcept>

namespace quorvex::winebed {

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path))) throw std::runtime_error("no known folder");
    std::wstring out(path);
    CoTaskMemFree(path);
    return out;
}

namespace {

constexpr wchar_t kProgramFile[] = L"QuorvexV3_SysTray.exe";
// Installers run at most a few seconds; a loaded machine under Wine may take much longer.
constexpr milliseconds kInstallerDeadline{120000};

std::optional<std::wstring> ReadString(HKEY hive, const wchar_t* key, const wchar_t* name) {
    DWORD bytes = 0;
    if (RegGetValueW(hive, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(hive, key, name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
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

// FOLDERID_ProgramFiles of a 32-bit process is Program Files (x86), where the 32-bit installer
// puts an install for everyone.
Installation::Installation(Scope scope)
    : scope_(scope),
      folder_(scope == Scope::AllUsers ? KnownFolder(FOLDERID_ProgramFiles) + L"\\QuorvexV3_SysTray"
                                       : KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\QuorvexV3_SysTray"),
      shortcut_(KnownFolder(scope == Scope::AllUsers ? FOLDERID_CommonPrograms : FOLDERID_Programs) + L"\\" +
                kProductName + L".lnk") {}

std::optional<DWORD> RunToEnd(const std::wstring& exe, const std::vector<std::wstring>& args) {
    ChildProcess child = ChildProcess::Launch(exe, args);
    if (!child.WaitForExit(kInstallerDeadline)) return std::nullopt;
    return child.ExitCode();
}

std::optional<DWORD> Installation::RunInstaller(std::initializer_list<std::wstring> switches) {
    std::vector<std::wstring> args{L"/S"};
    args.insert(args.end(), switches);
    return RunToEnd(PathFromEnvironment(L"QVX_INSTALLER_EXE"), args);
}

std::optional<DWORD> Installation::UninstallSilently() const {
    const auto command = UninstallValue(L"UninstallString");
    if (!command) return std::nullopt;
    return RunToEnd(Unquoted(*command), {L"/S"});
}

std::optional<std::wstring> Installation::RunValue() const { return ReadString(Hive(), kRunKey, kRunValueName); }

std::optional<std::wstring> Installation::UninstallValue(const wchar_t* name) const {
    return ReadString(Hive(), kUninstallKey, name);
}

std::optional<std::uint32_t> Installation::UninstallNumber(const wchar_t* name) const {
    DWORD value = 0;
    DWORD bytes = sizeof value;
    if (RegGetValueW(Hive(), kUninstallKey, name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool Installation::UninstallEntryExists() const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(Hive(), kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool Installation::AnythingLeft() const {
    return FileExists(folder_) || FileExists(shortcut_) || RunValue().has_value() || UninstallEntryExists();
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::uint64_t FolderBytes(const std::wstring& folder) {
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file(error)) total += entry.file_size(error);
    return total;
}

std::wstring ProcessImage(DWORD pid) {
    win32::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    std::wstring path(MAX_PATH, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size)) return {};
    path.resize(size);
    return path;
}

bool ProgramProcessRuns() {
    const win32::UniqueKernelHandle snapshot = win32::OwnFileHandle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
        if (_wcsicmp(entry.szExeFile, kProgramFile) == 0) return true;
    return false;
}

std::optional<WindowInfo> FindMainWindow(DWORD notOfPid) {
    for (const WindowInfo& w : ListTopWindows())
        if (w.title == kMainTitle && w.pid != notOfPid) return w;
    return std::nullopt;
}

FrozenCopy::FrozenCopy(const std::wstring& program) : copy_(ChildProcess::Launch(program, {L"/c", L"/q"})) {
    std::optional<WindowInfo> main;
    if (!WaitUntil([&] { return (main = FindMainWindow()).has_value() && main->pid == copy_.Pid(); })) return;
    const DWORD threadId = GetWindowThreadProcessId(main->window, nullptr);
    win32::UniqueKernelHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, threadId));
    if (thread && SuspendThread(thread.Get()) != static_cast<DWORD>(-1)) thread_ = std::move(thread);
}

FrozenCopy::~FrozenCopy() {
    if (thread_) ResumeThread(thread_.Get());
}

}  // namespace quorvex::winebed

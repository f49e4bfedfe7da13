#include "windows_host.h"

#include "run_and_wait.h"
#include "setup_entry.h"
#include "unique_handle.h"

#include <windows.h>

namespace quorvex::uninstall {

// The remover, as the resource script embeds it.
constexpr int kRemoverResource = 1;

std::optional<std::wstring> WindowsHost::NewWorkFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    if (!GetTempPathW(MAX_PATH + 1, temp)) return std::nullopt;
    wchar_t name[MAX_PATH] = {};
    // A unique name, taken by a file at once; the folder replaces it.
    if (!GetTempFileNameW(temp, L"qvx", 0, name) || !::DeleteFileW(name) || !CreateDirectoryW(name, nullptr))
        return std::nullopt;
    return std::wstring(name);
}

bool WindowsHost::WriteRemover(const std::wstring& path) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kRemoverResource), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(nullptr, found) : 0;
    if (!bytes || !size) return false;
    const win32::UniqueKernelHandle file = win32::OwnFileHandle(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), bytes, size, &written, nullptr) && written == size;
}

std::optional<std::uint32_t> WindowsHost::RunAndWait(const std::wstring& exe, const std::wstring& arguments) {
    return win32::RunAndWait(exe, arguments, win32::kWaitForEver);
}

std::optional<std::wstring> WindowsHost::UserInstallation() {
    return win32::SetupInstallLocation(HKEY_CURRENT_USER, 0);
}

bool WindowsHost::FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WindowsHost::RemoveFile(const std::wstring& path) { return ::DeleteFileW(path.c_str()); }

bool WindowsHost::RemoveFolder(const std::wstring& path) { return RemoveDirectoryW(path.c_str()); }

void WindowsHost::DeleteAtRestart(const std::wstring& path) {
    // Granted to administrators only; otherwise the file stays with the user's temporary files.
    MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace quorvex::uninstall

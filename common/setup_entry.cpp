#include "setup_entry.h"

#include "unique_handle.h"

namespace quorvex::win32 {

std::optional<std::wstring> SetupInstallLocation(HKEY hive, REGSAM view) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(hive, kSetupUninstallKey, 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    const UniqueRegKey key(opened);
    std::wstring value(32768, L'\0');
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(key.Get(), nullptr, L"InstallLocation", RRF_RT_REG_SZ, nullptr, value.data(), &bytes) !=
        ERROR_SUCCESS)
        return std::wstring();
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

}  // namespace quorvex::win32

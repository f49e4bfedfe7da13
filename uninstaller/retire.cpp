#include "retire.h"

#include "handover.h"

#include <algorithm>
#include <cwctype>

namespace quorvex::uninstall {
namespace {

// Windows compares paths without regard to case; a trailing backslash names the same folder.
std::wstring FolderKey(std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    std::transform(folder.begin(), folder.end(), folder.begin(), [](wchar_t c) { return std::towlower(c); });
    return folder;
}

}  // namespace

std::uint32_t RetireUserInstallation(RetireHost& host, const std::wstring& ownPath) {
    const auto folder = host.UserInstallation();
    if (!folder || folder->empty()) return 0;
    if (FolderKey(*folder) == FolderKey(ownPath.substr(0, ownPath.find_last_of(L'\\')))) return 0;
    std::wstring uninstaller = *folder;
    if (uninstaller.back() != L'\\') uninstaller += L'\\';
    uninstaller += kUninstallerName;
    if (!host.FileExists(uninstaller)) return kNotStarted;
    return host.RunAndWait(uninstaller, L"/S").value_or(kNotStarted);
}

}  // namespace quorvex::uninstall

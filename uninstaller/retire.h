// uninstall.exe /RetireUser: the per-user step of an installation for everyone. Its installer
// registers the step with Active Setup, which Windows runs as each user at the first logon after
// the install or an upgrade, before the logon starts of the Run keys. It removes that user's own
// installation (the setup program's for the user alone, made before the one for everyone, which
// could not see it), so that it never starts beside the computer's copy at that logon.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvex::uninstall {

inline constexpr wchar_t kRetireUserSwitch[] = L"/RetireUser";

class RetireHost {
public:
    virtual ~RetireHost() = default;
    // The folder of this user's own installation (its Apps entry's InstallLocation), if any.
    virtual std::optional<std::wstring> UserInstallation() = 0;
    virtual bool FileExists(const std::wstring& path) = 0;
    // Starts exe with the arguments and waits for it to end: its exit code.
    virtual std::optional<std::uint32_t> RunAndWait(const std::wstring& exe, const std::wstring& arguments) = 0;
};

// Runs the user's own uninstaller silently: its exit code; 0 when the user has none, or when it
// is this program's own installation (ownPath: this program's file).
std::uint32_t RetireUserInstallation(RetireHost& host, const std::wstring& ownPath);

}  // namespace quorvex::uninstall

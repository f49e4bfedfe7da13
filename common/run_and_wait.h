// Starts a program and waits for its exit: what the uninstaller and the package's custom actions
// do with the programs they hand work to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvex::win32 {

// Runs "exe" with the arguments (exe is quoted first on the command line) and waits up to
// timeoutMs (kWaitForEver: without end). Its exit code; none when it did not start or did not
// end in time.
inline constexpr std::uint32_t kWaitForEver = 0xFFFFFFFF;
std::optional<std::uint32_t> RunAndWait(const std::wstring& exe, const std::wstring& arguments,
                                        std::uint32_t timeoutMs);

}  // namespace quorvex::win32

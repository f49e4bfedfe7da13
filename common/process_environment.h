// Facts about the running process that every program of the project reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvex::win32 {

// The full path of the running executable.
std::wstring ExecutablePath();

// Its folder, without a trailing backslash except at the root of a drive ("C:\").
std::wstring ExecutableFolder();

// An environment variable's value; none when it is not set.
std::optional<std::wstring> EnvironmentValue(std::wstring_view name);

}  // namespace quorvex::win32

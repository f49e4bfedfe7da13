// Text conversions and environment look-ups the test bed needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvex::testbed {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view text);

std::optional<std::wstring> EnvironmentValue(std::wstring_view name);

// The test runner hands over Unix paths ("/work/x.exe"); under Wine they are reached via Z:.
// Windows paths come back unchanged.
std::wstring ToWindowsPath(std::wstring_view path);

// The Windows form of the path in an environment variable; throws std::runtime_error when unset.
std::wstring PathFromEnvironment(std::wstring_view name);

// The directory of the running executable, with a trailing backslash.
std::wstring ExecutableDirectory();

}  // namespace quorvex::testbed

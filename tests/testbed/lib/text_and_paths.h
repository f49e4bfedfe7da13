// Text conversions and the paths the test runner hands over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "process_environment.h"

namespace quorvex::winebed {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view text);

using win32::EnvironmentValue;

// The test runner hands over Unix paths ("/work/x.exe"); under Wine they are reached via Z:.
// Windows paths come back unchanged.
std::wstring ToWindowsPath(std::wstring_view path);

// The Windows form of the path in an environment variable; throws std::runtime_error when unset.
std::wstring PathFromEnvironment(std::wstring_view name);

}  // namespace quorvex::winebed

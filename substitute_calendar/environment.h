// Reading the environment variables the test switches come from.
#pragma once

#include <string>

namespace qvx {

// The variable's value, or empty when it is not set.
std::wstring EnvironmentText(const wchar_t* name);

}  // namespace qvx

#pragma once

#include <string>

namespace qvx {

// Full path of this executable.
std::wstring ModulePath();

}  // namespace qvx

// An owning COM reference, so every AddRef has its Release on every path.
#pragma once

#include "win32/com_ptr.h"

namespace qvx {

using quorvex::win32::ComPtr;

}  // namespace qvx

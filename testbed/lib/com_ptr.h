// An owning COM interface pointer, and a COM apartment for the current thread.
#pragma once

#include "win32/com_ptr.h"

namespace quorvex::testbed {

using win32::ComApartment;
using win32::ComPtr;

}  // namespace quorvex::testbed

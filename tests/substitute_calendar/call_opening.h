// The opening that every method of the server's objects shares, so that a test sees each call
// the same way: journaled as it arrives, then held for a requested hang, then failed on request.
#pragma once

#include "test_switches.h"

#include <windows.h>

#include <optional>
#include <string>

namespace quorvex::substitute {

// Journals `event` (the call's name and fields) for the object, with the result the call was
// made to give, then waits for any hang asked for: that result, if the call is to fail, which
// then answers with it and does nothing else.
std::optional<HRESULT> OpenCall(unsigned long objectId, const MethodSwitches& switches, const std::string& event);

}  // namespace quorvex::substitute

// The substitute calendar application's processes, seen from outside.
#pragma once

#include "top_windows.h"
#include "wait_until.h"

#include <vector>

namespace quorvex::testbed {

// Its hidden window: WM_CLOSE to it makes the server exit cleanly.
inline constexpr wchar_t kSubstituteServerClass[] = L"QuorvexSubstituteServer";
inline constexpr wchar_t kSubstituteServerTitle[] = L"Quorvex Substitute Server";
// The window ShowCalendar shows.
inline constexpr wchar_t kCalendarWindowTitle[] = L"Quorvex Calendar";

std::vector<WindowInfo> FindSubstituteServers();

// Asks every running substitute server to exit and waits until their processes have ended.
// Under Wine a server killed instead leaves a stale class registration that keeps COM from
// starting a new one until every process of the prefix has ended.
bool CloseSubstituteServers(milliseconds deadline = kDefaultDeadline);

}  // namespace quorvex::testbed

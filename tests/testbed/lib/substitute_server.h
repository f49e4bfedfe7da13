// The substitute calendar application's processes, seen from outside.
#pragma once

#include "child_process.h"
#include "top_windows.h"
#include "wait_until.h"

#include <vector>

namespace quorvex::winebed {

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

// The substitute started by hand, as a user starts the calendar application: it registers its
// object as the running one and stays until asked to leave, which it is when this goes.
class ServerStartedByHand {
public:
    // `journal`: where it writes its journal (a Windows path).
    explicit ServerStartedByHand(const std::wstring& journal);
    ~ServerStartedByHand();
    ServerStartedByHand(const ServerStartedByHand&) = delete;
    ServerStartedByHand& operator=(const ServerStartedByHand&) = delete;

    ChildProcess& Process() { return process_; }

private:
    ChildProcess process_;
};

}  // namespace quorvex::winebed

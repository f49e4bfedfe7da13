#include "substitute_server.h"

#include "child_process.h"

namespace quorvex::testbed {

std::vector<WindowInfo> FindSubstituteServers() {
    std::vector<WindowInfo> servers;
    for (auto& window : ListTopWindows())
        if (window.className == kSubstituteServerClass) servers.push_back(std::move(window));
    return servers;
}

bool CloseSubstituteServers(milliseconds deadline) {
    const auto servers = FindSubstituteServers();
    for (const auto& server : servers) PostClose(server.window);
    bool allGone = true;
    for (const auto& server : servers) allGone = WaitForProcessExit(server.pid, deadline) && allGone;
    return allGone;
}

}  // namespace quorvex::testbed

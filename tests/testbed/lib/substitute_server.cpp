#include "substitute_server.h"

#include "text_and_paths.h"

namespace quorvex::winebed {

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

ServerStartedByHand::ServerStartedByHand(const std::wstring& journal)
    : process_(ChildProcess::Launch(PathFromEnvironment(L"QVX_SUBSTITUTE_EXE"), {}, {{L"QVX_JOURNAL", journal}})) {}

// Asked to leave, never killed: a killed server's stale registration would keep COM from
// starting the next one.
ServerStartedByHand::~ServerStartedByHand() { CloseSubstituteServers(); }

}  // namespace quorvex::winebed

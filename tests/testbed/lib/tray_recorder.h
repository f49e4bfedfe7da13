// Stands in for the shell's taskbar: a top-level window of class Shell_TrayWnd that receives
// every Shell_NotifyIcon call of the programs in the prefix, records it, and answers it as the
// shell would (an add of a known icon, or a modify or delete of an unknown one, fails).
// Create it before the program under test adds its icon. With QVX_TRAY_RECORDS naming a folder
// (a Unix path), every payload that any recorder of the process receives is also written there
// as it came, one file each, for a look at what a Wine sends.
#pragma once

#include "notify_record.h"
#include "ui_thread.h"
#include "wait_until.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

struct TrayEvent {
    std::size_t index = 0;
    NotifyRecord record;      // when decoding failed, only message and owner are set
    std::string decodeError;  // empty when the record decoded
    HWND sender = nullptr;    // the message's wParam
    std::size_t rawSize = 0;
    std::vector<std::uint8_t> raw;  // the payload as it came
    bool reply = false;       // the caller's Shell_NotifyIcon result
    Clock::time_point time;
};

// An icon as the shell shows it, after every accepted add and modify.
struct TrayIcon {
    std::uint32_t owner = 0;
    std::uint32_t id = 0;
    std::uint32_t callbackMessage = 0;
    std::wstring tip;
    std::optional<TrayIconImage> icon;

    HWND OwnerWindow() const;
};

class TrayRecorder {
public:
    struct Options {
        // Pass accepted records on to Wine's own tray window, so the icon also shows on screen.
        bool forwardToWineTray = false;
    };

    TrayRecorder();
    explicit TrayRecorder(Options options);
    ~TrayRecorder();
    TrayRecorder(const TrayRecorder&) = delete;
    TrayRecorder& operator=(const TrayRecorder&) = delete;

    HWND Window() const { return window_; }
    // Shell_NotifyIcon talks to the first Shell_TrayWnd window only.
    bool IsFirstTrayWindow() const;

    std::vector<TrayEvent> Events() const;
    std::size_t EventCount() const;
    // The first event at or after index `from` that matches.
    std::optional<TrayEvent> WaitForEvent(const std::function<bool(const TrayEvent&)>& match,
                                          std::size_t from = 0,
                                          milliseconds deadline = kDefaultDeadline) const;

    std::vector<TrayIcon> Icons() const;
    std::optional<TrayIcon> FindIcon(std::uint32_t owner, std::uint32_t id) const;
    std::optional<TrayIcon> WaitForIcon(const std::function<bool(const TrayIcon&)>& match,
                                        milliseconds deadline = kDefaultDeadline) const;

    // While set, every add fails (as when the shell is not ready).
    void RefuseAdds(bool refuse);
    // The next `count` adds fail.
    void RefuseNextAdds(int count);

    // Acts as a restarted shell: forgets every icon, then broadcasts "TaskbarCreated".
    void RestartShell();
    // Broadcasts "TaskbarCreated" keeping every icon, as Windows does when the display scaling
    // changes or a remote session connects.
    void BroadcastTaskbarCreated();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool OnCopyData(HWND sender, const COPYDATASTRUCT& data);
    bool Answer(const NotifyRecord& record);
    void Forward(HWND sender, const COPYDATASTRUCT& data) const;

    Options options_;
    UiThread thread_;
    HWND window_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<TrayEvent> events_;
    std::vector<TrayIcon> icons_;
    bool refuseAdds_ = false;
    int refuseNextAdds_ = 0;
};

}  // namespace quorvex::winebed

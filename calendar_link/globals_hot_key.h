// The calendar link: the hotkey switches and the one lasting connection to the calendar
// application, with the requests that go through it. Nothing outside this class touches the
// connection: it is made only by ConnectCalendar, never replaced while held, and let go only
// by the two teardowns.
#pragma once

#include <string>

#include "calendar_class.h"
#include "settings.h"

namespace quorvex {

class ForegroundWindow {
public:
    virtual ~ForegroundWindow() = default;
    // The foreground window's title as GetWindowTextA reads it into 260 bytes, converted from
    // the ANSI code page; empty when there is no foreground window or it has no title.
    virtual std::u16string ForegroundWindowTitle() = 0;
};

// Windows goes on dispatching messages to the thread while it waits for an outgoing COM call
// (the timer, the icon's callbacks), so the listener's own code can run again inside any call
// to the calendar application. While one is in progress, every request that would call it
// again, or connect again, does nothing.
class GlobalsHotKey {
public:
    GlobalsHotKey(SettingsStore& settings, CalendarClass& calendarClass, ForegroundWindow& foreground)
        : settings_(settings), calendarClass_(calendarClass), foreground_(foreground) {}

    void LoadHotKeyOptions();
    void ConnectCalendar();
    void ShowCalendarForHotKey();
    void ShowCalendarFromTray();

    // The Options and About commands, each on a short-lived object of its own.
    void ShowOptions();
    void ShowAboutBox();

    // The tray control's teardown: lets go of the connection without calling it.
    void ReleaseCalendar() { calendar_.reset(); }
    // The final teardown: Detach on a connection still held, then let go of it.
    void DetachCalendar();

    bool CtrlShiftCOn() const { return ctrlShiftCOn_; }
    bool WindowsCOn() const { return windowsCOn_; }
    bool Connected() const { return calendar_ != nullptr; }
    SettingsStore& Settings() { return settings_; }

private:
    // Marks a call to the calendar application as in progress for its scope.
    class CallScope {
    public:
        explicit CallScope(bool& inCall) : inCall_(inCall) { inCall_ = true; }
        ~CallScope() { inCall_ = false; }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        bool& inCall_;
    };

    void Connect();
    void SendShowCalendar(ShowTrigger trigger);
    HResult ShowConnected(ShowTrigger trigger);

    SettingsStore& settings_;
    CalendarClass& calendarClass_;
    ForegroundWindow& foreground_;

    bool ctrlShiftCOn_ = false;
    bool windowsCOn_ = false;
    CalendarRef calendar_;  // the lasting connection; empty when not connected
    bool inCall_ = false;   // a call to the calendar application is in progress
};

// True when the title names an application that handles Ctrl+Shift+C itself.
bool TitleBlocksHotKey(std::u16string_view title);

// True for the results that mean the calendar application's process is gone.
bool MeansServerGone(HResult hr);

}  // namespace quorvex

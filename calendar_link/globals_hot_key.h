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
// again, or connect again, does nothing. (Under Wine a click that the task bar sends and a sent
// WM_ENDSESSION are handled inside the wait; the timer's ticks and a posted WM_CLOSE are not.)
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

    // The tray control's teardown: lets go of the connection without calling it. Inside a call
    // to the calendar application (a WM_CLOSE or the end of the session dispatched while it
    // waits) the connection is still in use on the stack: the call lets go of it as it ends,
    // and what that call still had to do (an Attach, a reconnect) is not done.
    void ReleaseCalendar();
    // The final teardown: Detach on a connection still held, then let go of it.
    void DetachCalendar();

    bool CtrlShiftCOn() const { return ctrlShiftCOn_; }
    bool WindowsCOn() const { return windowsCOn_; }
    bool Connected() const { return calendar_ != nullptr; }
    SettingsStore& Settings() { return settings_; }

private:
    // Marks a call to the calendar application as in progress for its scope; a teardown that
    // came meanwhile lets go of the connection at the scope's end.
    class CallScope {
    public:
        explicit CallScope(GlobalsHotKey& link) : link_(link) { link_.inCall_ = true; }
        ~CallScope() {
            link_.inCall_ = false;
            if (link_.tornDown_) link_.calendar_.reset();
        }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        GlobalsHotKey& link_;
    };

    // The opening of the Options and About commands: on a new object, never the lasting
    // connection, and never inside another call; `use` makes the command's call on it.
    void CallNewCalendar(void (*use)(CalendarObject& calendar));
    // Connects when not connected; true when there is a connection to use.
    bool Connect();
    void SendShowCalendar(ShowTrigger trigger);
    HResult ShowConnected(ShowTrigger trigger);

    SettingsStore& settings_;
    CalendarClass& calendarClass_;
    ForegroundWindow& foreground_;

    bool ctrlShiftCOn_ = false;
    bool windowsCOn_ = false;
    CalendarRef calendar_;  // the lasting connection; empty when not connected
    bool inCall_ = false;   // a call to the calendar application is in progress
    bool tornDown_ = false;  // the tray control's teardown came during a call
};

// True when the title names an application that handles Ctrl+Shift+C itself.
bool TitleBlocksHotKey(std::u16string_view title);

// True for the results that mean the calendar application's process is gone.
bool MeansServerGone(HResult hr);

}  // namespace quorvex

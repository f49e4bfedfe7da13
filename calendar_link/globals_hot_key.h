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
    void SendShowCalendar(ShowTrigger trigger);

    SettingsStore& settings_;
    CalendarClass& calendarClass_;
    ForegroundWindow& foreground_;

    bool ctrlShiftCOn_ = false;
    bool windowsCOn_ = false;
    CalendarRef calendar_;  // the lasting connection; empty when not connected
};

// True when the title names an application that handles Ctrl+Shift+C itself.
bool TitleBlocksHotKey(std::u16string_view title);

// True for the results that mean the calendar application's process is gone.
bool MeansServerGone(HResult hr);

}  // namespace quorvex

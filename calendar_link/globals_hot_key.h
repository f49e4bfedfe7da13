// The calendar link: the hotkey switches and the one lasting connection to the calendar
// application, with the two kinds of show request.
#pragma once

#include <cstdint>
#include <string>

#include "calendar_object.h"
#include "settings.h"

namespace quorvex {

inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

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

    std::int16_t gOptionCtrlShiftC = kFalse;
    std::int16_t gOptionWindowsC = kFalse;
    CalendarRef gCalendar;

    void LoadHotKeyOptions();
    void ConnectCalendar();
    void ShowCalendarForHotKey();
    void ShowCalendarFromTray();

    SettingsStore& Settings() { return settings_; }

private:
    void SendShowCalendar(std::int32_t trigger);

    SettingsStore& settings_;
    CalendarClass& calendarClass_;
    ForegroundWindow& foreground_;
};

// True when the title names an application that handles Ctrl+Shift+C itself.
bool TitleBlocksHotKey(std::u16string_view title);

// True for the results that mean the calendar application's process is gone.
bool MeansServerGone(HResult hr);

}  // namespace quorvex

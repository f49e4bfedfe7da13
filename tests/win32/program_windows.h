// The main window and its tray control as the program makes them, with a calendar class that
// never finds a calendar and counts how often the logic asks for one.
#pragma once

#include <windows.h>

#include "foreground_title.h"
#include "form_quorv_caller.h"
#include "form_window.h"
#include "registry_settings.h"
#include "tray_window.h"

namespace quorvex::win32_tests {

struct ProgramWindows {
    struct CountingCalendars final : CalendarClass {
        CalendarRef GetRunningCalendar() override { ++asked; return nullptr; }
        CalendarRef CreateCalendar() override { ++asked; return nullptr; }
        int asked = 0;
    } calendars;
    win32::RegistrySettings settings;
    win32::ForegroundTitle foreground;
    GlobalsHotKey link{settings, calendars, foreground};
    FormQuorvCaller form{main, link, tray};
    AxTrayCtl tray{trayWindow, form, link, nullptr};
    win32::FormWindow main{GetModuleHandleW(nullptr), form};
    win32::TrayWindow trayWindow{GetModuleHandleW(nullptr), main.Handle(), tray};
};

}  // namespace quorvex::win32_tests

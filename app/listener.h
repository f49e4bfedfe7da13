// The whole program put together in one step: the COM apartment, the Win32 pieces and the
// logic on top of them, owned by one object.
#pragma once

#include <windows.h>

#include "ax_tray_ctl.h"
#include "calendar_com.h"
#include "com_ptr.h"
#include "foreground_title.h"
#include "form_quorv_caller.h"
#include "globals_hot_key.h"
#include "form_window.h"
#include "registry_settings.h"
#include "tray_window.h"

namespace quorvex::win32 {

class Listener {
public:
    explicit Listener(HINSTANCE instance);
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Runs start-up, then the message loop until the main window is unloaded, then the final
    // teardown. Returns the process's exit code: non-zero when the windows could not be made.
    int Run();

private:
    ComApartment apartment_;
    RegistrySettings settings_;
    ComCalendarClass calendarClass_;
    ForegroundTitle foreground_;
    GlobalsHotKey link_{settings_, calendarClass_, foreground_};
    // The logic holds references to the windows declared after it and calls them from Load on
    // (and the tray control's resize guard inside its window's creation); the windows, made
    // next, can then route every message to logic that exists.
    FormQuorvCaller form_;
    AxTrayCtl tray_;
    FormWindow formWindow_;
    TrayWindow trayWindow_;
};

// The exit code of a start whose main window or tray control could not be made.
inline constexpr int kExitNoWindow = 1;

}  // namespace quorvex::win32

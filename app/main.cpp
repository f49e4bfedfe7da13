// QuorvexV3_SysTray: the hidden main window with its tray control and poll timer.
#include <windows.h>

#include "ax_tray_ctl.h"
#include "calendar_com.h"
#include "com_ptr.h"
#include "foreground_title.h"
#include "form_quorv_caller.h"
#include "icon_picture.h"
#include "main_window.h"
#include "registry_settings.h"
#include "resource_ids.h"
#include "tray_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace quorvex;
    win32::ComApartment apartment;

    win32::RegistrySettings settings;
    win32::ComCalendarClass calendarClass;
    win32::ForegroundTitle foreground;
    GlobalsHotKey link(settings, calendarClass, foreground);

    win32::MainWindow mainWindow(instance);
    FormQuorvCaller form(mainWindow, link);
    win32::TrayWindow trayWindow(instance, mainWindow.Handle());
    AxTrayCtl tray(trayWindow, form, link, calendarClass, win32::LoadIconResourcePicture(instance, IDI_TRAY31));
    trayWindow.Connect(tray);
    mainWindow.Connect(form, tray, trayWindow);
    form.AttachTray(tray);

    form.Load();

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    form.Terminate();
    return 0;
}

// QuorvexV3_SysTray: the hidden main window with its tray control and poll timer.
#include "listener.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return quorvex::win32::Listener(instance).Run(); }

#include "listener.h"

#include "icon_picture.h"
#include "resource_ids.h"

namespace quorvex::win32 {

Listener::Listener(HINSTANCE instance)
    : form_(formWindow_, link_, tray_),
      tray_(trayWindow_, form_, link_, LoadIconResourcePicture(instance, IDI_TRAY31)),
      formWindow_(instance, form_),
      trayWindow_(instance, formWindow_.Handle(), tray_) {}

int Listener::Run() {
    // Without its windows the program cannot work; ending at once leaves the running-copy mark
    // (claimed only by start-up) free for the next start.
    if (!formWindow_.Handle() || !trayWindow_.Handle()) return kExitNoWindow;

    form_.Load();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    form_.Terminate();
    return 0;
}

}  // namespace quorvex::win32

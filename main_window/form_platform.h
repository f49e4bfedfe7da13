// What the main window needs from Windows and the process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "local_time.h"
#include "picture.h"

namespace quorvex {

class FormPlatform {
public:
    virtual ~FormPlatform() = default;

    virtual std::u16string CommandLineArguments() = 0;
    // Atomic: the first copy to ask claims the running-copy mark for its lifetime.
    virtual bool AnotherCopyRunning() = 0;
    virtual void ShowMessageBox(std::u16string_view text, std::u16string_view caption) = 0;
    // The first top-level window titled `title` other than this copy's own, or 0.
    virtual std::uintptr_t FindOtherWindow(std::string_view title) = 0;
    virtual void PostCloseRequest(std::uintptr_t window) = 0;
    virtual void HideMainWindow() = 0;
    // Destroys the children, then the main window; the message loop then ends.
    virtual void UnloadMainWindow() = 0;
    // Timer1, running from the window's creation, set to this interval and started again.
    virtual void RestartTimer(unsigned milliseconds) = 0;

    virtual std::int16_t GetAsyncKeyState(int virtualKey) = 0;
    virtual LocalTime LocalNow() = 0;
    virtual std::u16string ExecutableFolder() = 0;
    // None (null) when the file cannot be loaded as a picture for any reason.
    virtual Picture LoadPicture(std::u16string_view path) = 0;
    // The program's own icon, built into the executable, at the size LoadPicture gives. Never
    // none.
    virtual Picture ProgramIcon() = 0;
};

}  // namespace quorvex

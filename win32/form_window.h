// The hidden main window (titled kMainWindowTitle) and the process facts that start-up and the
// poll timer use.
#pragma once

#include <windows.h>

#include "form_quorv_caller.h"
#include "unique_handle.h"

namespace quorvex::win32 {

class FormWindow final : public FormPlatform {
public:
    // Creates the window hidden and disabled, with Timer1 already running; its ticks and the
    // task bar's broadcast go to `form`. Handle() is null when the window could not be made.
    FormWindow(HINSTANCE instance, FormQuorvCaller& form);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND Handle() const { return window_; }
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void WindowDestroyed() { window_ = nullptr; }

    std::u16string CommandLineArguments() override;
    bool AnotherCopyRunning() override;
    void ShowMessageBox(std::u16string_view text, std::u16string_view caption) override;
    std::uintptr_t FindOtherWindow(std::string_view title) override;
    void PostCloseRequest(std::uintptr_t window) override;
    void HideMainWindow() override;
    void UnloadMainWindow() override;
    void RestartTimer(unsigned milliseconds) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    LocalTime LocalNow() override;
    std::u16string ExecutableFolder() override;
    Picture LoadPicture(std::u16string_view path) override;
    Picture ProgramIcon() override;

private:
    HINSTANCE instance_;
    FormQuorvCaller& form_;
    HWND window_ = nullptr;
    UINT taskbarCreated_ = 0;
    UniqueKernelHandle runningMark_;
};

}  // namespace quorvex::win32

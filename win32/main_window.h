// The hidden main window "FormQuorvCaller" and the process facts that start-up and the
// poll timer use.
#pragma once

#include <windows.h>

#include "form_quorv_caller.h"
#include "unique_handle.h"

namespace quorvex::win32 {

class TrayWindow;

class MainWindow final : public MainWindowPlatform {
public:
    // Creates the window hidden and disabled, with Timer1 already running.
    explicit MainWindow(HINSTANCE instance);
    ~MainWindow() override;

    void Connect(FormQuorvCaller& form, AxTrayCtl& tray, TrayWindow& trayWindow);
    HWND Handle() const { return window_; }

    std::u16string CommandLineArguments() override;
    void RemoveFromTaskList() override;
    bool AnotherCopyRunning() override;
    void ShowMessageBox(std::u16string_view text, std::u16string_view caption) override;
    std::uintptr_t FindOtherWindow(std::string_view title) override;
    void PostCloseRequest(std::uintptr_t window) override;
    void HideMainWindow() override;
    void UnloadMainWindow() override;
    void SetTimerInterval(unsigned milliseconds) override;
    void EnableTimer() override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    LocalTime LocalNow() override;
    std::u16string ExecutableFolder() override;
    Picture LoadPicture(std::u16string_view path) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    UINT taskbarCreated_ = 0;
    unsigned timerInterval_ = kTimerIntervalMs;
    UniqueKernelHandle runningMark_;
    FormQuorvCaller* form_ = nullptr;
    AxTrayCtl* tray_ = nullptr;
    TrayWindow* trayWindow_ = nullptr;
};

}  // namespace quorvex::win32

// A thread with a message loop, to own the test bed's windows: the program under test sends
// to them (tray records, menu items) while the test's own thread is busy waiting.
#pragma once

#include <windows.h>

#include <functional>
#include <thread>

namespace quorvex::winebed {

class UiThread {
public:
    UiThread();
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    // Runs task on the thread and returns once it has run; rethrows what it throws.
    void Run(const std::function<void()>& task);
    DWORD ThreadId() const { return threadId_; }

private:
    void Loop(std::function<void()> ready);

    std::thread thread_;
    HWND dispatcher_ = nullptr;
    DWORD threadId_ = 0;
};

}  // namespace quorvex::winebed

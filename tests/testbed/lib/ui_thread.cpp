#include "ui_thread.h"

#include <exception>
#include <future>
#include <stdexcept>

namespace quorvex::winebed {
namespace {

constexpr wchar_t kDispatcherClass[] = L"QvxTestbedDispatcher";
constexpr UINT kRunTask = WM_APP + 1;

struct Task {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

LRESULT CALLBACK DispatcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunTask) {
        auto* task = reinterpret_cast<Task*>(lParam);
        try {
            (*task->work)();
        } catch (...) {
            task->failure = std::current_exception();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterDispatcherClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DispatcherProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kDispatcherClass;
    RegisterClassW(&wc);  // fails harmlessly when already registered
}

}  // namespace

UiThread::UiThread() {
    RegisterDispatcherClass();
    std::promise<void> started;
    auto ready = started.get_future();
    thread_ = std::thread([this, &started] { Loop([&started] { started.set_value(); }); });
    ready.wait();
    if (!dispatcher_) {
        thread_.join();
        throw std::runtime_error("could not create the test bed's window thread");
    }
}

UiThread::~UiThread() {
    PostMessageW(dispatcher_, WM_CLOSE, 0, 0);
    thread_.join();
}

void UiThread::Loop(std::function<void()> ready) {
    threadId_ = GetCurrentThreadId();
    dispatcher_ = CreateWindowExW(0, kDispatcherClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    const bool created = dispatcher_ != nullptr;
    ready();
    if (!created) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == dispatcher_ && msg.message == WM_CLOSE) {
            DestroyWindow(dispatcher_);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void UiThread::Run(const std::function<void()>& work) {
    Task task{&work, nullptr};
    SendMessageW(dispatcher_, kRunTask, 0, reinterpret_cast<LPARAM>(&task));
    if (task.failure) std::rethrow_exception(task.failure);
}

}  // namespace quorvex::winebed

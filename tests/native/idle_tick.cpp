#include "idle_tick.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long long allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace quorvex::fakes {

long long AllocationCount() { return allocations; }

namespace {

class SilentCalendar final : public CalendarObject {
public:
    explicit SilentCalendar(int& calls) : calls_(calls) {}
    HResult ShowCalendar(ShowTrigger) override { return ++calls_, 0; }
    HResult Attach() override { return 0; }
    HResult Detach() override { return ++calls_, 0; }
    std::unique_ptr<AboutBoxObject> AboutBox() override { return ++calls_, nullptr; }
    HResult ShowOptions() override { return ++calls_, 0; }
    HResult CoAllowSetForegroundWindow() override { return ++calls_, 0; }

private:
    int& calls_;
};

}  // namespace

CalendarRef CountingCalendarClass::GetRunningCalendar() {
    ++calls;
    return std::make_unique<SilentCalendar>(calls);
}

}  // namespace quorvex::fakes

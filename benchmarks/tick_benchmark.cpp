// The cost of an idle tick: both hotkeys on, no key down, same day, connected.
#include <benchmark/benchmark.h>

#include "idle_tick.h"

namespace {

void IdleTick(benchmark::State& state) {
    quorvex::fakes::IdleProgram p;
    const long long allocationsBefore = quorvex::fakes::AllocationCount();
    for (auto _ : state) p.form.Timer1_Timer();
    const double ticks = static_cast<double>(state.iterations());
    state.counters["allocs/tick"] = (quorvex::fakes::AllocationCount() - allocationsBefore) / ticks;
    state.counters["keys/tick"] = p.platform.keyQueries / ticks;
    state.counters["clock/tick"] = p.platform.clockReadings / ticks;
    state.counters["calls_out/tick"] = (p.calendarClass.calls + p.OtherCalls()) / ticks;
}
BENCHMARK(IdleTick);

}  // namespace

BENCHMARK_MAIN();

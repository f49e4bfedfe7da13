// Hotkey latency benchmark: presses Ctrl+Shift+C over an ordinary window, as a user would, and
// times each press from the moment the keys go down to the ShowCalendar line the substitute
// calendar application writes to its journal. Both times are GetTickCount64 of the same prefix,
// so they compare directly; their common granularity is measured and printed.
//
// usage: qvx_hotkey_latency JOURNAL [--presses N] [--gap MS] [--max-hold MS]
//   JOURNAL     the substitute's journal (QVX_JOURNAL of the running program; Unix or Windows path)
//   --presses   presses to time (50)
//   --gap       least time from one request to the next press (3100): the program ignores a
//               request within two whole seconds of the previous one
//   --max-hold  the keys stay down until the request arrives, at most this long (2000)
// Prints one line per press, then the summary; exit code 0 when every press was answered.
#include "foreground_window.h"
#include "calendar_journal.h"
#include "hotkey_benchmark.h"
#include "keyboard.h"
#include "text_and_paths.h"
#include "wait_until.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace quorvex::winebed;

namespace {

const std::vector<WORD> kCtrlShiftC{VK_CONTROL, VK_SHIFT, 'C'};
constexpr wchar_t kEditorTitle[] = L"Untitled - Notepad";
constexpr DWORD kSettleMs = 300;  // lets Wine finish the focus change (and its key re-sync) first

struct Options {
    int presses = 50;
    unsigned gapMs = 3100;
    unsigned maxHoldMs = 2000;
};

// Keys still down are released however the press ends.
class HeldKeys {
public:
    explicit HeldKeys(const std::vector<WORD>& keys) : keys_(keys) { Repeat(); }
    ~HeldKeys() {
        for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) KeyUp(*key);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // Wine re-syncs its key state with X when a window gains the X focus (the calendar showing
    // itself) and forgets injected keys; a held key's repeat puts them back.
    void Repeat() {
        for (WORD key : keys_) KeyDown(key);
    }

private:
    std::vector<WORD> keys_;
};

// The request after the first `before` ones, if it has arrived.
std::optional<JournalEntry> ShowAfter(const JournalReader& journal, std::size_t before) {
    std::size_t seen = 0;
    for (JournalEntry& e : journal.Entries())
        if (e.event == "ShowCalendar" && ++seen > before) return std::move(e);
    return std::nullopt;
}

struct TickSteps {
    unsigned long long smallest = ~0ull;
    unsigned long long largest = 0;
};

// The steps by which GetTickCount64 advances here (under Wine, several milliseconds at a time):
// each reading lags the true time by less than the largest step, which bounds the precision of
// every figure.
TickSteps MeasureTickSteps() {
    TickSteps steps;
    unsigned long long last = GetTickCount64();
    const unsigned long long end = last + 500;
    for (unsigned long long now = last; now < end; now = GetTickCount64()) {
        if (now != last) {
            steps.smallest = std::min(steps.smallest, now - last);
            steps.largest = std::max(steps.largest, now - last);
            last = now;
        }
    }
    return steps;
}

// Nearest rank: the smallest value with at least p percent of the values at or below it.
long long Percentile(std::vector<long long> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}


// Counts in 16 ms bins, about one step of Wine's timer clock each, with a bar per bin.
void PrintHistogram(const std::vector<long long>& latencies) {
    constexpr long long kBin = 16;
    std::vector<int> counts;
    for (const long long latency : latencies) {
        const auto bin = static_cast<std::size_t>(std::max(latency, 0LL) / kBin);
        if (bin >= counts.size()) counts.resize(bin + 1);
        ++counts[bin];
    }
    std::printf("histogram (ms: presses):\n");
    for (std::size_t bin = 0; bin < counts.size(); ++bin) {
        std::printf("%4lld-%-4lld %4d ", static_cast<long long>(bin) * kBin,
                    static_cast<long long>(bin + 1) * kBin - 1, counts[bin]);
        for (int i = 0; i < counts[bin]; i += 2) std::putchar('#');
        std::putchar('\n');
    }
}

int Measure(const JournalReader& journal, const Options& options) {
    const TickSteps steps = MeasureTickSteps();
    std::printf("GetTickCount64 advances in steps of %llu to %llu ms\n", steps.smallest, steps.largest);
    std::printf("press  down_ms  show_ms  latency_ms\n");
    std::fflush(stdout);

    FrontWindow editor(kEditorTitle);
    // Random spacing on top of the gap, so the presses fall at every phase of the 110 ms poll.
    std::mt19937 random(static_cast<unsigned>(GetTickCount64()));
    std::uniform_int_distribution<unsigned> jitter(0, 220);

    std::vector<long long> latencies;
    int missed = 0;
    unsigned long long lastShow = GetTickCount64();
    for (int press = 1; press <= options.presses; ++press) {
        const unsigned long long due = lastShow + options.gapMs + jitter(random);
        while (GetTickCount64() + kSettleMs < due) Sleep(10);
        // The calendar took the foreground with the last request; its title holds requests back.
        if (!editor.BringToFront()) std::printf("warning: the editor window is not in front\n");
        while (GetTickCount64() < due) Sleep(1);

        const std::size_t before = CountShows(journal);
        const unsigned long long down = GetTickCount64();
        std::optional<JournalEntry> show;
        {
            HeldKeys keys(kCtrlShiftC);
            WaitUntil(
                [&] {
                    show = ShowAfter(journal, before);
                    if (!show) keys.Repeat();
                    return show.has_value();
                },
                milliseconds{options.maxHoldMs}, milliseconds{kRepeatMs});
        }
        if (!show) {
            // A request still under way when the keys went up.
            WaitUntil([&] { return (show = ShowAfter(journal, before)).has_value(); }, milliseconds{1000});
            if (show) std::printf("warning: press %d answered after the keys were released\n", press);
        }
        if (!show) {
            ++missed;
            std::printf("%5d  %7llu  missed\n", press, down);
            lastShow = GetTickCount64();
            continue;
        }
        const long long latency = static_cast<long long>(show->t) - static_cast<long long>(down);
        latencies.push_back(latency);
        lastShow = show->t;
        std::printf("%5d  %7llu  %7llu  %10lld\n", press, down, static_cast<unsigned long long>(show->t), latency);
        std::fflush(stdout);
    }

    std::printf("presses: %d answered, %d missed\n", static_cast<int>(latencies.size()), missed);
    PrintHistogram(latencies);
    if (!latencies.empty()) {
        std::printf("latency ms: min %lld  p50 %lld  p90 %lld  p99 %lld  max %lld  (nearest rank; each +-%llu ms)\n",
                    Percentile(latencies, 0), Percentile(latencies, 50), Percentile(latencies, 90),
                    Percentile(latencies, 99), Percentile(latencies, 100), steps.largest);
    }
    return missed == 0 && !latencies.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    return HotkeyBenchmarkMain(
        argc, argv, "qvx_hotkey_latency JOURNAL [--presses N] [--gap MS] [--max-hold MS]",
        {{"--presses", [&](const char* v) { options.presses = std::atoi(v); }},
         {"--gap", [&](const char* v) { options.gapMs = static_cast<unsigned>(std::atoi(v)); }},
         {"--max-hold", [&](const char* v) { options.maxHoldMs = static_cast<unsigned>(std::atoi(v)); }}},
        [&] { return options.presses > 0; }, [&](const JournalReader& journal) { return Measure(journal, options); });
}

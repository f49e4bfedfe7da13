// Hotkey recall benchmark: with Ctrl and Shift held, taps C for 20, 50 and 90 ms over an editor,
// at phases spread over the program's 110 ms poll, and counts the taps the calendar application
// heard of (the substitute's ShowCalendar journal lines). Then types ordinary text quickly over the
// editor for a while (letters, Shift+letters, Ctrl+C, Ctrl+V) and counts the requests that typing
// caused: every one is a false request.
//
// usage: qvx_hotkey_recall JOURNAL [--taps N] [--typing S] [--editor TITLE]
//   JOURNAL   the substitute's journal (QVX_JOURNAL of the running program; Unix or Windows path)
//   --taps    taps of each length (30)
//   --typing  seconds of ordinary typing (60; 0: none)
//   --editor  the title of the editor window to work over ("Untitled - Notepad")
// Prints one line per tap, then the summary.
#include "calendar_journal.h"
#include "hotkey_benchmark.h"
#include "keyboard.h"
#include "text_and_paths.h"
#include "wait_until.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace quorvex::winebed;

namespace {

constexpr unsigned kTapLengthsMs[] = {20, 50, 90};
// From one tap to the next: over 3 s, so that the 2-second throttle, which counts whole seconds,
// never holds a request back; the 37 ms beyond 30 poll periods move each tap to another phase of
// the poll, 37 being prime to 110 so the phases cover the period evenly.
constexpr double kTapSpacingMs = 30 * 110 + 37;

struct Options {
    int taps = 30;
    int typingSeconds = 60;
    std::wstring editor = L"Untitled - Notepad";
};

// Milliseconds on the performance counter: Wine's tick count moves in steps of about 16 ms,
// as long as the shortest tap.
class Stopwatch {
public:
    Stopwatch() {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&start_);
    }
    double Ms() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start_.QuadPart) * 1000.0 / static_cast<double>(frequency_.QuadPart);
    }
    void SleepUntil(double ms) const {
        for (double left = ms - Ms(); left > 0; left = ms - Ms()) Sleep(left > 2 ? static_cast<DWORD>(left - 1) : 0);
    }

private:
    LARGE_INTEGER frequency_{}, start_{};
};

void BringToFront(HWND editor) { SetForegroundWindow(editor); }

struct TapResult {
    int answered = 0;
    double shortest = 1e9, longest = 0;  // measured key-down to key-up, ms
};

// One tap of C while Ctrl and Shift are held; true when the calendar heard of it.
bool Tap(const JournalReader& journal, HWND editor, const Stopwatch& clock, double at, unsigned lengthMs, TapResult& result) {
    // The calendar took the foreground at the previous request, and its title holds requests back.
    clock.SleepUntil(at - 700);
    BringToFront(editor);
    // Wine re-syncs its key state with X after the focus change and forgets injected keys: the
    // modifiers go down early and repeat, as held keys do, then rest for a poll before the tap.
    clock.SleepUntil(at - 400);
    const std::size_t before = CountShows(journal);
    while (clock.Ms() < at - 150) {
        KeyDown(VK_CONTROL);
        KeyDown(VK_SHIFT);
        Sleep(kRepeatMs);
    }
    clock.SleepUntil(at);
    // Another process's window comes to the front a moment after it was asked to.
    if (GetForegroundWindow() != editor) std::printf("warning: the editor is not in front\n");
    const double down = clock.Ms();
    KeyDown('C');
    clock.SleepUntil(down + lengthMs);
    KeyUp('C');
    const double held = clock.Ms() - down;
    result.shortest = std::min(result.shortest, held);
    result.longest = std::max(result.longest, held);
    // Two polls more with the modifiers down, then the request has a second to arrive.
    clock.SleepUntil(down + lengthMs + 250);
    KeyUp(VK_SHIFT);
    KeyUp(VK_CONTROL);
    const bool answered = WaitUntil([&] { return CountShows(journal) > before; }, milliseconds{1000});
    result.answered += answered;
    return answered;
}

// A minute of quick ordinary typing: which keys, how many of each.
struct Typing {
    int letters = 0, capitals = 0, copies = 0, pastes = 0, spaces = 0;
};

void Press(WORD key, std::mt19937& random) {
    KeyDown(key);
    Sleep(std::uniform_int_distribution<DWORD>(30, 80)(random));
    KeyUp(key);
}

void Chord(WORD modifier, WORD key, std::mt19937& random) {
    KeyDown(modifier);
    Sleep(std::uniform_int_distribution<DWORD>(20, 60)(random));
    Press(key, random);
    Sleep(std::uniform_int_distribution<DWORD>(10, 40)(random));
    KeyUp(modifier);
}

Typing TypeOrdinaryText(HWND editor, const Stopwatch& clock, int seconds) {
    std::mt19937 random(18);
    std::uniform_int_distribution<int> kind(0, 99), letter(0, 25), gap(20, 100);
    Typing typed;
    const double end = clock.Ms() + seconds * 1000.0;
    double lastFront = 0;
    while (clock.Ms() < end) {
        if (clock.Ms() - lastFront > 1000) {  // after a false request the calendar is in front
            BringToFront(editor);
            lastFront = clock.Ms();
        }
        const int k = kind(random);
        const WORD any = static_cast<WORD>('A' + letter(random));
        if (k < 55) Press(any, random), ++typed.letters;
        else if (k < 70) Chord(VK_SHIFT, k < 64 ? any : 'C', random), ++typed.capitals;
        else if (k < 80) Chord(VK_CONTROL, 'C', random), ++typed.copies;
        else if (k < 88) Chord(VK_CONTROL, 'V', random), ++typed.pastes;
        else Press(VK_SPACE, random), ++typed.spaces;
        Sleep(static_cast<DWORD>(gap(random)));
    }
    return typed;
}


int Measure(const JournalReader& journal, const Options& options) {
    HWND editor = nullptr;
    if (!WaitUntil([&] { return (editor = FindWindowW(nullptr, options.editor.c_str())) != nullptr; })) {
        std::printf("error: no window titled %s\n", Narrow(options.editor).c_str());
        return 1;
    }

    const Stopwatch clock;
    double at = clock.Ms() + 1000;
    std::printf("tap_ms  tap  at_ms  answered\n");
    std::vector<TapResult> results;
    for (const unsigned length : kTapLengthsMs) {
        TapResult result;
        for (int tap = 1; tap <= options.taps; ++tap, at += kTapSpacingMs) {
            const bool answered = Tap(journal, editor, clock, at, length, result);
            std::printf("%6u  %3d  %7.0f  %s\n", length, tap, at, answered ? "yes" : "MISSED");
            std::fflush(stdout);
        }
        results.push_back(result);
    }

    const std::size_t before = CountShows(journal);
    const Typing typed = TypeOrdinaryText(editor, clock, options.typingSeconds);
    // A request under way when the typing stopped still counts.
    Sleep(1000);
    const std::size_t falseRequests = CountShows(journal) - before;

    std::printf("recall, Ctrl+Shift held, C tapped (phases stepped by 37 ms over the 110 ms poll):\n");
    for (std::size_t i = 0; i < results.size(); ++i) {
        const TapResult& r = results[i];
        std::printf("  %3u ms taps: %d of %d answered (%.0f %%), held %.1f to %.1f ms\n", kTapLengthsMs[i], r.answered,
                    options.taps, options.taps ? 100.0 * r.answered / options.taps : 0.0, r.shortest, r.longest);
    }
    std::printf("ordinary typing, %d s: %d letters, %d Shift+letters, %d Ctrl+C, %d Ctrl+V, %d spaces: "
                "%zu false requests\n",
                options.typingSeconds, typed.letters, typed.capitals, typed.copies, typed.pastes, typed.spaces,
                falseRequests);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    return HotkeyBenchmarkMain(
        argc, argv, "qvx_hotkey_recall JOURNAL [--taps N] [--typing S] [--editor TITLE]",
        {{"--taps", [&](const char* v) { options.taps = std::atoi(v); }},
         {"--typing", [&](const char* v) { options.typingSeconds = std::atoi(v); }},
         {"--editor", [&](const char* v) { options.editor = Widen(v); }}},
        [&] { return options.taps >= 0 && options.typingSeconds >= 0; },
        [&](const JournalReader& journal) { return Measure(journal, options); });
}

// Start-up benchmark under Wine: the time from creating a process to its tray icon's add, for
// the program and for the bare comparator with an icon, started alternately. This process
// stands in for the taskbar (the test bed's tray recorder) and holds a reference to the running
// calendar, so that every start of the program finds it running, as a user's would.
//
//   qvx_start_up PROGRAM COMPARATOR ICON [--runs N]
#include <objbase.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "calendar_ids.h"
#include "child_process.h"
#include "top_windows.h"
#include "tray_recorder.h"

namespace {

using namespace quorvex::winebed;

// Milliseconds from creating the process to its first icon add, or nothing within 30 s.
std::optional<double> TimeToIcon(TrayRecorder& tray, const std::wstring& exe, const std::vector<std::wstring>& args,
                                 const wchar_t* windowTitle) {
    const std::size_t from = tray.EventCount();
    const Clock::time_point created = Clock::now();
    ChildProcess child = ChildProcess::Launch(exe, args);
    const auto add = tray.WaitForEvent(
        [&](const TrayEvent& e) {
            DWORD pid = 0;
            GetWindowThreadProcessId(e.sender, &pid);
            return e.record.message == NIM_ADD && pid == child.Pid();
        },
        from, milliseconds{30000});
    // Ask it to leave as a user would; end it only if it will not.
    for (const WindowInfo& w : ListTopWindows(child.Pid()))
        if (w.title == windowTitle) PostClose(w.window);
    if (!child.WaitForExit(milliseconds{15000})) child.Terminate();
    if (!add) return std::nullopt;
    return std::chrono::duration<double, std::milli>(add->time - created).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: qvx_start_up PROGRAM COMPARATOR ICON [--runs N]\n", stderr);
        return 2;
    }
    const std::wstring program = argv[1];
    const std::wstring comparator = argv[2];
    const std::wstring icon = argv[3];
    const int runs = argc >= 6 && std::wstring(argv[4]) == L"--runs" ? _wtoi(argv[5]) : 15;

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID clsid;
    static_assert(sizeof clsid == sizeof quorvex::kCalendarClsid);
    memcpy(&clsid, &quorvex::kCalendarClsid, sizeof clsid);
    IUnknown* calendar = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&calendar)))) {
        std::fputs("error: the calendar server does not start\n", stderr);
        return 1;
    }

    TrayRecorder tray;
    if (!tray.IsFirstTrayWindow()) std::puts("warning: the recording tray is not the first Shell_TrayWnd");

    std::vector<double> programTimes;
    std::vector<double> comparatorTimes;
    std::puts("run  program_ms  comparator_ms");
    for (int run = 1; run <= runs; ++run) {
        // Alternate which goes first, so that neither always follows the other.
        std::optional<double> p;
        std::optional<double> c;
        if (run % 2) {
            p = TimeToIcon(tray, program, {}, kMainTitle);
            c = TimeToIcon(tray, comparator, {L"--icon", icon}, L"QvxBareTimer");
        } else {
            c = TimeToIcon(tray, comparator, {L"--icon", icon}, L"QvxBareTimer");
            p = TimeToIcon(tray, program, {}, kMainTitle);
        }
        std::printf("%3d  %10.1f  %13.1f\n", run, p.value_or(-1), c.value_or(-1));
        std::fflush(stdout);
        if (p) programTimes.push_back(*p);
        if (c) comparatorTimes.push_back(*c);
        Sleep(500);
    }
    calendar->Release();
    if (programTimes.empty() || comparatorTimes.empty()) return 1;
    const double p = Median(programTimes);
    const double c = Median(comparatorTimes);
    std::printf("median ms: program %.1f (%zu runs, %.1f .. %.1f)  comparator %.1f (%zu runs, %.1f .. %.1f)  ratio %.3f\n",
                p, programTimes.size(), *std::min_element(programTimes.begin(), programTimes.end()),
                *std::max_element(programTimes.begin(), programTimes.end()), c, comparatorTimes.size(),
                *std::min_element(comparatorTimes.begin(), comparatorTimes.end()),
                *std::max_element(comparatorTimes.begin(), comparatorTimes.end()), p / c);
    return 0;
}

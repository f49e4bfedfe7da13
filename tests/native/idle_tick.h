// A started program on platform stand-ins that count calls and never allocate, for measuring
// what an idle tick costs.
#pragma once

#include "fakes.h"

namespace quorvex::fakes {

class CountingFormPlatform final : public FormPlatform {
public:
    int keyQueries = 0, clockReadings = 0, otherCalls = 0;

    std::u16string CommandLineArguments() override { return {}; }
    bool AnotherCopyRunning() override { return false; }
    void ShowMessageBox(std::u16string_view, std::u16string_view) override { ++otherCalls; }
    std::uintptr_t FindOtherWindow(std::string_view) override { return ++otherCalls, 0; }
    void PostCloseRequest(std::uintptr_t) override { ++otherCalls; }
    void HideMainWindow() override { ++otherCalls; }
    void UnloadMainWindow() override { ++otherCalls; }
    void RestartTimer(unsigned) override {}
    std::int16_t GetAsyncKeyState(int) override { return ++keyQueries, 0; }
    LocalTime LocalNow() override { return ++clockReadings, LocalTime{2026, 12, 17, 10, 0, 0}; }
    std::u16string ExecutableFolder() override { return u"C:\\Tools"; }
    Picture LoadPicture(std::u16string_view) override { return ++otherCalls, MakePicture(17); }
    Picture ProgramIcon() override { return ++otherCalls, MakePicture(100); }
};

class CountingCalendarClass final : public CalendarClass {
public:
    int calls = 0;
    CalendarRef GetRunningCalendar() override;
    CalendarRef CreateCalendar() override { return GetRunningCalendar(); }
};

struct IdleProgram {
    CountingFormPlatform platform;
    CountingCalendarClass calendarClass;
    Log log;
    FakeSettingsStore settings;
    FakeForegroundWindow foreground{log};
    FakeTrayPlatform trayPlatform{log};
    GlobalsHotKey link{settings, calendarClass, foreground};
    FormQuorvCaller form{platform, link, tray};
    AxTrayCtl tray{trayPlatform, form, link, MakePicture(31)};

    IdleProgram() {
        settings.Set(kKeyOptionWindowsC, u"True");
        form.Load();
        form.Timer1_Timer();
        platform.keyQueries = platform.clockReadings = platform.otherCalls = 0;
        calendarClass.calls = 0;
        log.clear();
        trayPlatform.shellCalls.clear();
    }
    int OtherCalls() const {
        return platform.otherCalls + calendarClass.calls + static_cast<int>(log.size()) +
               static_cast<int>(trayPlatform.shellCalls.size());
    }
};

// Heap allocations made by this thread since the program started.
long long AllocationCount();

}  // namespace quorvex::fakes

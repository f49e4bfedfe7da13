// The hidden main window: start-up and instance control, the poll timer, the day icon,
// click routing and the final teardown.
#pragma once

#include <cstdint>
#include <string>

#include "ax_tray_ctl.h"
#include "globals_hot_key.h"
#include "main_window_platform.h"

namespace quorvex {

inline constexpr char kMainWindowTitle[] = "FormQuorvCaller";
inline constexpr unsigned kTimerIntervalMs = 110;

inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkLWin = 0x5B;
inline constexpr int kVkC = 0x43;

class FormQuorvCaller : public TrayEvents {
public:
    FormQuorvCaller(MainWindowPlatform& platform, GlobalsHotKey& link) : platform_(platform), link_(link) {}

    // The tray control is a child created with the window, before Load runs.
    void AttachTray(AxTrayCtl& tray) { tray_ = &tray; }

    void Load();
    void Timer1_Timer();
    void setIcon();
    void Terminate();
    void MouseUp(std::int16_t& button) override;
    void OnTaskbarCreated();

    std::int32_t mIconDay = 0;
    // Clock readings in whole seconds (see WholeSeconds); 0 before the first request or attempt.
    std::int64_t mLastHotKeyTime = 0;
    std::int64_t mLastConnectTime = 0;

private:
    void CloseRunningInstance();
    bool HotKeyDown();
    std::int64_t Now();
    std::u16string DayIconPath(int day);
    static bool MoreThanTwoSecondsSince(std::int64_t stamp, std::int64_t now);

    MainWindowPlatform& platform_;
    GlobalsHotKey& link_;
    AxTrayCtl* tray_ = nullptr;
};

}  // namespace quorvex

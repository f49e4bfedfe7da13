// The hidden main window: start-up and instance control, the poll timer, the day icon,
// click routing and the final teardown.
#pragma once

#include <cstdint>
#include <string>

#include "ax_tray_ctl.h"
#include "globals_hot_key.h"
#include "form_platform.h"

namespace quorvex {

inline constexpr char kMainWindowTitle[] = "FormQuorvCaller";
inline constexpr unsigned kTimerIntervalMs = 110;
// While today's icon file cannot be loaded, it is tried again no more often than this: a large
// broken file must not be read on every tick.
inline constexpr std::int64_t kDayIconRetrySeconds = 5;

inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkLWin = 0x5B;
inline constexpr int kVkC = 0x43;

class FormQuorvCaller final : public TrayEvents {
public:
    // `tray` is the window's child control. Nothing is asked of the platform or the control
    // until Load.
    FormQuorvCaller(FormPlatform& platform, GlobalsHotKey& link, AxTrayCtl& tray)
        : mPlatform(platform), mLink(link), mTray(tray) {}

    void Load();
    void Timer1_Timer();
    void setIcon();
    void Terminate();
    void MouseUp(MouseButton button) override;
    // The task bar was (re-)created.
    void OnTaskbarCreated();

    // The poll timer's state: the day whose icon was last loaded, and when the last hotkey
    // request and connect attempt returned (see WholeSeconds; 0 before the first).
    std::int32_t IconDay() const { return mIconDay; }
    std::int64_t LastHotKeyTime() const { return mLastHotKeyTime; }
    std::int64_t LastConnectTime() const { return mLastConnectTime; }
    // Whether the day's file could not be loaded last time, so the program's own icon stands in.
    bool DayIconMissing() const { return mDayIconMissing; }

private:
    void CloseRunningInstance();
    bool HotKeyDown();
    std::int64_t Now();
    static bool MoreThanSecondsSince(std::int64_t stamp, std::int64_t now, std::int64_t seconds);
    std::u16string DayIconPath(int day);
    bool ShowDayIcon(int day);

    FormPlatform& mPlatform;
    GlobalsHotKey& mLink;
    AxTrayCtl& mTray;

    std::int32_t mIconDay = 0;
    std::int64_t mLastHotKeyTime = 0;
    std::int64_t mLastConnectTime = 0;
    bool mDayIconMissing = false;
    std::int64_t mLastDayIconTry = 0;
};

}  // namespace quorvex

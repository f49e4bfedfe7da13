#include "form_quorv_caller.h"

#include "setting_conversions.h"
#include "shortcut_text.h"
#include "upper_case.h"

namespace quorvex {
namespace {

std::u16string DecimalText(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

void FormQuorvCaller::Load() {
    platform_.RemoveFromTaskList();
    const std::u16string command = UpperCase(platform_.CommandLineArguments());

    if (command.find(u'C') != std::u16string::npos) {
        const auto tray = ReadNumber(link_.Settings(), kKeyCheckShowInSystemTray, 1.0);
        if (!(tray && *tray == 1.0)) {
            CloseRunningInstance();
            return;
        }
    }

    if (platform_.AnotherCopyRunning()) {
        if (command.find(u'Q') == std::u16string::npos)
            platform_.ShowMessageBox(u"Quorvex in the System Tray is already running.", u"Quorv_HotKeyAndSysTray");
        platform_.UnloadMainWindow();
        return;
    }

    link_.LoadHotKeyOptions();
    setIcon();
    platform_.SetTimerInterval(kTimerIntervalMs);
    platform_.EnableTimer();
    const std::u16string shortcut = ShortcutText(link_.Settings());
    tray_->SetShowMenu_Shortcut_Caption(shortcut);
    tray_->ToolTip(ListenerToolTip(shortcut));
    tray_->Visible(kTrue);
    link_.ConnectCalendar();
}

void FormQuorvCaller::CloseRunningInstance() {
    if (const std::uintptr_t running = platform_.FindOtherWindow(kMainWindowTitle))
        platform_.PostCloseRequest(running);
    platform_.HideMainWindow();
    platform_.UnloadMainWindow();
}

void FormQuorvCaller::Terminate() {
    if (!link_.gCalendar) return;
    link_.gCalendar->Detach();
    link_.gCalendar.reset();
}

bool FormQuorvCaller::HotKeyDown() {
    bool hit = false;
    if (link_.gOptionCtrlShiftC != 0) {
        const std::int16_t ctrl = platform_.GetAsyncKeyState(kVkControl);
        const std::int16_t shift = platform_.GetAsyncKeyState(kVkShift);
        const std::int16_t c = platform_.GetAsyncKeyState(kVkC);
        if ((ctrl & shift & c) != 0) hit = true;
    }
    if (link_.gOptionWindowsC != 0) {
        const std::int16_t win = platform_.GetAsyncKeyState(kVkLWin);
        const std::int16_t c = platform_.GetAsyncKeyState(kVkC);
        if ((win & c) != 0) hit = true;
    }
    return hit;
}

std::int64_t FormQuorvCaller::Now() { return WholeSeconds(platform_.LocalNow()); }

bool FormQuorvCaller::MoreThanTwoSecondsSince(std::int64_t stamp, std::int64_t now) {
    // A stamp in the future means the clock was set back; waiting for it to come round
    // again would silence the hotkey and the reconnects for as long as it was set back.
    return stamp > now || now - stamp > 2;
}

void FormQuorvCaller::Timer1_Timer() {
    if (HotKeyDown() && MoreThanTwoSecondsSince(mLastHotKeyTime, Now())) {
        link_.ShowCalendarForHotKey();
        mLastHotKeyTime = Now();
    }
    if (platform_.LocalNow().day != mIconDay) setIcon();
    if (MoreThanTwoSecondsSince(mLastConnectTime, Now())) {
        link_.ConnectCalendar();
        mLastConnectTime = Now();
    }
}

std::u16string FormQuorvCaller::DayIconPath(int day) {
    return platform_.ExecutableFolder() + u"\\icons\\quorvex" + DecimalText(day) + u".ico";
}

void FormQuorvCaller::setIcon() {
    const int day = platform_.LocalNow().day;
    tray_->Icon(platform_.LoadPicture(DayIconPath(day)));
    mIconDay = day;
}

void FormQuorvCaller::OnTaskbarCreated() {
    // The display scaling may have changed with the task bar: draw today's picture again at the
    // current small-icon size before the icon goes back.
    if (tray_->Visible() == 0) return;
    tray_->OnTaskbarCreated(platform_.LoadPicture(DayIconPath(platform_.LocalNow().day)));
}

void FormQuorvCaller::MouseUp(std::int16_t& button) {
    if (button == 2)
        tray_->ShowMenu();
    else
        link_.ShowCalendarFromTray();
}

}  // namespace quorvex

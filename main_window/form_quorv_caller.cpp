#include "form_quorv_caller.h"

#include "decimal_text.h"
#include "setting_conversions.h"
#include "upper_case.h"

namespace quorvex {
namespace {

constexpr std::int16_t kDownNow = static_cast<std::int16_t>(0x8000);
constexpr std::int16_t kPressedSince = 0x0001;

// `modifiers` is the AND of the hotkey's modifier keys' states, `c` the C key's. The keys all
// down now, or all pressed since their last query, make a hit. So do modifiers held down with a
// C that was tapped between two polls: a modifier held since before the previous poll has no
// pressed-since bit left to share with C, and the tap would be lost. The bit belongs to every
// program at once (any query of the key clears it), and Wine never sets it for Ctrl and Shift:
// there the second test alone catches such a tap.
bool HotKeyHit(std::int16_t modifiers, std::int16_t c) {
    if ((modifiers & c) != 0) return true;
    return (modifiers & kDownNow) != 0 && (c & (kDownNow | kPressedSince)) != 0;
}

}  // namespace

void FormQuorvCaller::Load() {
    const std::u16string command = UpperCase(mPlatform.CommandLineArguments());

    if (command.find(u'C') != std::u16string::npos) {
        const auto tray = ReadNumber(mLink.Settings(), kKeyCheckShowInSystemTray, 1.0);
        if (!(tray && *tray == 1.0)) {
            CloseRunningInstance();
            return;
        }
    }

    if (mPlatform.AnotherCopyRunning()) {
        if (command.find(u'Q') == std::u16string::npos)
            mPlatform.ShowMessageBox(u"Quorvex in the System Tray is already running.", u"Quorv_HotKeyAndSysTray");
        mPlatform.UnloadMainWindow();
        return;
    }

    mLink.LoadHotKeyOptions();
    setIcon();
    // Timer1 already ticks (a copy's notice lets ticks through); its period starts afresh here.
    mPlatform.RestartTimer(kTimerIntervalMs);
    mTray.NameHotKey();
    mTray.Visible(true);
    mLink.ConnectCalendar();
}

void FormQuorvCaller::CloseRunningInstance() {
    if (const std::uintptr_t running = mPlatform.FindOtherWindow(kMainWindowTitle))
        mPlatform.PostCloseRequest(running);
    mPlatform.HideMainWindow();
    mPlatform.UnloadMainWindow();
}

void FormQuorvCaller::Terminate() { mLink.DetachCalendar(); }

bool FormQuorvCaller::HotKeyDown() {
    const bool ctrlShiftC = mLink.CtrlShiftCOn();
    const bool windowsC = mLink.WindowsCOn();
    bool hit = false;
    std::int16_t c = 0;
    if (ctrlShiftC) {
        const std::int16_t ctrl = mPlatform.GetAsyncKeyState(kVkControl);
        const std::int16_t shift = mPlatform.GetAsyncKeyState(kVkShift);
        c = mPlatform.GetAsyncKeyState(kVkC);
        hit = HotKeyHit(static_cast<std::int16_t>(ctrl & shift), c);
    }
    if (windowsC) {
        const std::int16_t win = mPlatform.GetAsyncKeyState(kVkLWin);
        // One reading of C serves both hotkeys: a second query would find its pressed-since
        // bit already used up by the first.
        if (!ctrlShiftC) c = mPlatform.GetAsyncKeyState(kVkC);
        hit = HotKeyHit(win, c) || hit;
    }
    return hit;
}

std::int64_t FormQuorvCaller::Now() { return WholeSeconds(mPlatform.LocalNow()); }

bool FormQuorvCaller::MoreThanSecondsSince(std::int64_t stamp, std::int64_t now, std::int64_t seconds) {
    // A stamp in the future means the clock was set back; waiting for it to come round
    // again would silence the hotkey, the reconnects and the icon's retries for as long as it
    // was set back. Both readings are whole seconds: more than `seconds` apart means more than
    // `seconds` have passed.
    return stamp > now || now - stamp > seconds;
}

void FormQuorvCaller::Timer1_Timer() {
    if (HotKeyDown() && MoreThanSecondsSince(mLastHotKeyTime, Now(), 2)) {
        mLink.ShowCalendarForHotKey();
        mLastHotKeyTime = Now();
    }
    const LocalTime today = mPlatform.LocalNow();
    if (today.day != mIconDay)
        setIcon();
    else if (mDayIconMissing && MoreThanSecondsSince(mLastDayIconTry, WholeSeconds(today), kDayIconRetrySeconds))
        ShowDayIcon(mIconDay);
    if (MoreThanSecondsSince(mLastConnectTime, Now(), 2)) {
        mLink.ConnectCalendar();
        mLastConnectTime = Now();
    }
}

std::u16string FormQuorvCaller::DayIconPath(int day) {
    return mPlatform.ExecutableFolder() + u"\\icons\\quorvex" + DecimalText(static_cast<std::uint32_t>(day)) +
           u".ico";
}

void FormQuorvCaller::setIcon() {
    const int day = mPlatform.LocalNow().day;
    // Without the day's picture the program's own stands in: another day's would be wrong, and
    // an icon without a picture is hard to find and to click. The tick tries the file again.
    const bool ownIconShown = mDayIconMissing;
    if (!ShowDayIcon(day) && !ownIconShown) mTray.Icon(mPlatform.ProgramIcon());
    mIconDay = day;
}

// Loads the day's file and, when it loads, hands it to the tray; says whether it did.
bool FormQuorvCaller::ShowDayIcon(int day) {
    Picture picture = mPlatform.LoadPicture(DayIconPath(day));
    mLastDayIconTry = Now();  // after the load: a slow one counts from its end
    mDayIconMissing = !picture;
    if (picture) mTray.Icon(std::move(picture));
    return !mDayIconMissing;
}

void FormQuorvCaller::OnTaskbarCreated() {
    // The display scaling may have changed with the task bar: draw today's picture, or the
    // program's own that stands in for it, again at the current small-icon size before the icon
    // goes back.
    if (!mTray.Visible()) return;
    Picture current = mPlatform.LoadPicture(DayIconPath(mPlatform.LocalNow().day));
    if (current)
        mDayIconMissing = false;
    else if (mDayIconMissing)
        current = mPlatform.ProgramIcon();
    mTray.OnTaskbarCreated(std::move(current));
}

void FormQuorvCaller::MouseUp(MouseButton button) {
    if (button == MouseButton::Right)
        mTray.ShowMenu();
    else
        mLink.ShowCalendarFromTray();
}

}  // namespace quorvex

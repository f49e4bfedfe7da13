#include "globals_hot_key.h"

#include "setting_conversions.h"
#include "upper_case.h"

namespace quorvex {

void GlobalsHotKey::LoadHotKeyOptions() {
    // A value that is not a boolean leaves its switch as it was.
    if (const auto on = ReadBoolean(settings_, kKeyOptionCtrlShiftC, true)) ctrlShiftCOn_ = *on;
    if (const auto on = ReadBoolean(settings_, kKeyOptionWindowsC, false)) windowsCOn_ = *on;
}

void GlobalsHotKey::ConnectCalendar() {
    if (inCall_) return;
    const CallScope call(*this);
    Connect();
}

bool GlobalsHotKey::Connect() {
    if (tornDown_) return false;
    if (calendar_) return true;
    calendar_ = calendarClass_.GetRunningCalendar();
    if (!calendar_ && !tornDown_) calendar_ = calendarClass_.CreateCalendar();
    // After a teardown during the start nothing more is sent.
    if (!calendar_ || tornDown_) return false;
    calendar_->Attach();  // a failed Attach keeps the reference
    return !tornDown_;
}

void GlobalsHotKey::ReleaseCalendar() {
    if (inCall_) {
        tornDown_ = true;  // CallScope lets go
        return;
    }
    calendar_.reset();
}

void GlobalsHotKey::CallNewCalendar(void (*use)(CalendarObject& calendar)) {
    if (inCall_) return;
    const CallScope call(*this);
    CalendarRef calendar = calendarClass_.CreateCalendar();
    if (!calendar) return;
    calendar->CoAllowSetForegroundWindow();  // see ShowConnected
    use(*calendar);
}

void GlobalsHotKey::ShowOptions() {
    CallNewCalendar([](CalendarObject& calendar) { calendar.ShowOptions(); });
}

void GlobalsHotKey::ShowAboutBox() {
    CallNewCalendar([](CalendarObject& calendar) {
        if (std::unique_ptr<AboutBoxObject> about = calendar.AboutBox()) about->Show();
    });
}

void GlobalsHotKey::DetachCalendar() {
    if (!calendar_) return;
    calendar_->Detach();
    calendar_.reset();
}

bool TitleBlocksHotKey(std::u16string_view title) {
    const std::u16string upper = UpperCase(title);
    for (std::u16string_view name : {u"MICROSOFT EXCEL", u"MICROSOFT WORD", u"QUORVEX"})
        if (upper.find(name) != std::u16string::npos) return true;
    return false;
}

void GlobalsHotKey::ShowCalendarForHotKey() {
    if (inCall_) return;
    if (TitleBlocksHotKey(foreground_.ForegroundWindowTitle())) return;
    SendShowCalendar(ShowTrigger::HotKey);
}

void GlobalsHotKey::ShowCalendarFromTray() {
    if (inCall_) return;
    SendShowCalendar(ShowTrigger::Tray);
}

bool MeansServerGone(HResult hr) {
    switch (static_cast<std::uint32_t>(hr)) {
        case 0x80010108u:  // RPC_E_DISCONNECTED
        case 0x80010007u:  // RPC_E_SERVER_DIED
        case 0x80010012u:  // RPC_E_SERVER_DIED_DNE
        case 0x800706BAu:  // RPC_S_SERVER_UNAVAILABLE
        case 0x800706BEu:  // RPC_S_CALL_FAILED
        case 0x800401FDu:  // CO_E_OBJNOTCONNECTED
            return true;
        default:
            return false;
    }
}

void GlobalsHotKey::SendShowCalendar(ShowTrigger trigger) {
    const CallScope call(*this);
    if (!Connect()) return;
    if (!MeansServerGone(ShowConnected(trigger))) return;

    // The calendar application has gone away: a dead reference would silence every later
    // request, so reconnect once (unless the program is closing) and repeat the request once.
    calendar_.reset();
    if (Connect()) ShowConnected(trigger);
}

HResult GlobalsHotKey::ShowConnected(ShowTrigger trigger) {
    // Windows lets a process bring a window to the front only with a right that the user's
    // input gave it. A click on the icon or its menu gave it to this process, not to the
    // calendar, whose window is the one to come: hand it on. A refusal leaves the request as
    // it was. The hotkey's keys went to another window, so that road has no right to give.
    // COM does not tell a client its server's process id: there is no AllowSetForegroundWindow
    // to fall back on. Wine does not enforce the rule, so the native tests check the order.
    if (trigger == ShowTrigger::Tray) calendar_->CoAllowSetForegroundWindow();
    return calendar_->ShowCalendar(trigger);
}

}  // namespace quorvex

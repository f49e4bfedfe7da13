#include "globals_hot_key.h"

#include "setting_conversions.h"
#include "upper_case.h"

namespace quorvex {

void GlobalsHotKey::LoadHotKeyOptions() {
    if (const auto on = ReadBoolean(settings_, kKeyOptionCtrlShiftC, true))
        gOptionCtrlShiftC = *on ? kTrue : kFalse;
    if (const auto on = ReadBoolean(settings_, kKeyOptionWindowsC, false))
        gOptionWindowsC = *on ? kTrue : kFalse;
}

void GlobalsHotKey::ConnectCalendar() {
    if (gCalendar) return;
    gCalendar = calendarClass_.GetRunningCalendar();
    if (!gCalendar) gCalendar = calendarClass_.CreateCalendar();
    if (gCalendar) gCalendar->Attach();  // a failed Attach keeps the reference
}

bool TitleBlocksHotKey(std::u16string_view title) {
    const std::u16string upper = UpperCase(title);
    for (std::u16string_view name : {u"MICROSOFT EXCEL", u"MICROSOFT WORD", u"QUORVEX"})
        if (upper.find(name) != std::u16string::npos) return true;
    return false;
}

void GlobalsHotKey::ShowCalendarForHotKey() {
    if (TitleBlocksHotKey(foreground_.ForegroundWindowTitle())) return;
    SendShowCalendar(0);
}

void GlobalsHotKey::ShowCalendarFromTray() { SendShowCalendar(1); }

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

void GlobalsHotKey::SendShowCalendar(std::int32_t trigger) {
    if (!gCalendar) ConnectCalendar();
    if (!gCalendar) return;
    std::int32_t t = trigger;
    std::int16_t flag = kTrue;
    if (!MeansServerGone(gCalendar->ShowCalendar(t, flag))) return;

    // The calendar application has gone away: a dead reference would silence every later
    // request, so reconnect once and repeat the request once.
    gCalendar.reset();
    ConnectCalendar();
    if (!gCalendar) return;
    t = trigger;
    flag = kTrue;
    gCalendar->ShowCalendar(t, flag);
}

}  // namespace quorvex

#include "calendar_object.h"

#include "about_object.h"
#include "calendar_window.h"
#include "call_opening.h"
#include "dialogs.h"
#include "journal_writer.h"
#include "options_store.h"
#include "test_switches.h"

#include <new>
#include <string>

namespace quorvex::substitute {
namespace {

// Clients that said Attach and not yet Detach, over all calendar objects.
unsigned long g_attached = 0;

}  // namespace

ComPtr<CalendarCoclass> CalendarCoclass::Create() {
    return ComPtr<CalendarCoclass>::Adopt(new (std::nothrow) CalendarCoclass());
}

CalendarCoclass::CalendarCoclass() : DispatchImpl(CalendarTypeInfo()) {}

// Each method opens with OpenCall: journaled as it arrives, held for any requested hang, and
// made to fail on request, when it does nothing else.

HRESULT CalendarCoclass::ShowCalendar(LONG* trigger, VARIANT_BOOL* flag) {
    const auto switches = SwitchesFor(L"ShowCalendar");
    if (!trigger || !flag) {
        WriteJournal(Id(), "ShowCalendar" + ResultField(E_POINTER));
        return E_POINTER;
    }
    const std::string event =
        "ShowCalendar trigger=" + std::to_string(*trigger) + " flag=" + std::to_string(static_cast<int>(*flag));
    if (const auto failure = OpenCall(Id(), switches, event)) return *failure;
    ShowCalendarWindow();
    return S_OK;
}

HRESULT CalendarCoclass::Attach() {
    if (const auto failure = OpenCall(Id(), SwitchesFor(L"Attach"), "Attach")) return *failure;
    ++g_attached;
    return S_OK;
}

HRESULT CalendarCoclass::Detach() {
    if (const auto failure = OpenCall(Id(), SwitchesFor(L"Detach"), "Detach")) return *failure;
    if (g_attached > 0) --g_attached;
    return S_OK;
}

HRESULT CalendarCoclass::AboutBox(IQuorvexAboutBox** result) {
    const auto switches = SwitchesFor(L"AboutBox");
    if (!result) return E_POINTER;
    *result = nullptr;
    // The about box exists before the call is journaled, which names it, unless the call fails.
    ComPtr<AboutObject> about;
    if (!switches.failure && !(about = AboutObject::Create())) return E_OUTOFMEMORY;
    const std::string event = about ? "AboutBox about=" + std::to_string(about->Id()) : "AboutBox";
    if (const auto failure = OpenCall(Id(), switches, event)) return *failure;
    *result = about.Detach();
    return S_OK;
}

HRESULT CalendarCoclass::ShowOptions(short* result) {
    const auto switches = SwitchesFor(L"ShowOptions");
    if (!result) return E_POINTER;
    *result = 0;
    if (const auto failure = OpenCall(Id(), switches, "ShowOptions")) return *failure;

    // The dialog runs a message loop; stay alive even if the server disconnects us meanwhile.
    ComPtr<CalendarCoclass> self = ComPtr<CalendarCoclass>::Share(this);
    if (Switches().autoDialogs) {
        SaveOptionTexts(Switches().autoOptions);
        *result = -1;  // as if OK was pressed
        return S_OK;
    }
    CalendarOptions options = LoadCalendarOptions();
    if (RunOptionsDialog(options)) {
        SaveCalendarOptions(options);
        *result = -1;  // VB's True: OK
    }
    return S_OK;
}

}  // namespace quorvex::substitute

#include "calendar_object.h"

#include "about_object.h"
#include "calendar_window.h"
#include "dialogs.h"
#include "journal_writer.h"
#include "options_store.h"
#include "server.h"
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

CalendarCoclass::CalendarCoclass() : DispatchImpl(CalendarTypeInfo()), id_(ObjectStarted(this)) {}

CalendarCoclass::~CalendarCoclass() { ObjectEnded(id_); }

HRESULT CalendarCoclass::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IQuorvexCalendar)) {
        *out = static_cast<IQuorvexCalendar*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CalendarCoclass::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG CalendarCoclass::Release() {
    const LONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
}

// Each method journals the call as it arrives, then waits for any requested hang, then
// answers. A method made to fail does nothing else.

HRESULT CalendarCoclass::ShowCalendar(LONG* trigger, VARIANT_BOOL* flag) {
    const auto switches = SwitchesFor(L"ShowCalendar");
    if (!trigger || !flag) {
        WriteJournal(id_, "ShowCalendar" + ResultField(E_POINTER));
        return E_POINTER;
    }
    WriteJournal(id_, "ShowCalendar trigger=" + std::to_string(*trigger) +
                     " flag=" + std::to_string(static_cast<int>(*flag)) + ResultField(switches.failure));
    HangIfAsked(switches);
    if (switches.failure) return *switches.failure;
    ShowCalendarWindow();
    return S_OK;
}

HRESULT CalendarCoclass::Attach() {
    const auto switches = SwitchesFor(L"Attach");
    WriteJournal(id_, "Attach" + ResultField(switches.failure));
    HangIfAsked(switches);
    if (switches.failure) return *switches.failure;
    ++g_attached;
    return S_OK;
}

HRESULT CalendarCoclass::Detach() {
    const auto switches = SwitchesFor(L"Detach");
    WriteJournal(id_, "Detach" + ResultField(switches.failure));
    HangIfAsked(switches);
    if (switches.failure) return *switches.failure;
    if (g_attached > 0) --g_attached;
    return S_OK;
}

HRESULT CalendarCoclass::AboutBox(IQuorvexAboutBox** result) {
    const auto switches = SwitchesFor(L"AboutBox");
    if (!result) return E_POINTER;
    *result = nullptr;
    if (switches.failure) {
        WriteJournal(id_, "AboutBox" + ResultField(switches.failure));
        HangIfAsked(switches);
        return *switches.failure;
    }
    ComPtr<AboutObject> about = AboutObject::Create();
    if (!about) return E_OUTOFMEMORY;
    WriteJournal(id_, "AboutBox about=" + std::to_string(about->Id()));
    HangIfAsked(switches);
    *result = about.Detach();
    return S_OK;
}

HRESULT CalendarCoclass::ShowOptions(short* result) {
    const auto switches = SwitchesFor(L"ShowOptions");
    if (!result) return E_POINTER;
    *result = 0;
    WriteJournal(id_, "ShowOptions" + ResultField(switches.failure));
    HangIfAsked(switches);
    if (switches.failure) return *switches.failure;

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

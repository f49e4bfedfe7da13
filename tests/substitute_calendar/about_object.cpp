#include "about_object.h"

#include "dialogs.h"
#include "journal_writer.h"
#include "server.h"
#include "test_switches.h"

#include <new>

namespace quorvex::substitute {

ComPtr<AboutObject> AboutObject::Create() {
    return ComPtr<AboutObject>::Adopt(new (std::nothrow) AboutObject());
}

AboutObject::AboutObject() : DispatchImpl(AboutBoxTypeInfo()), id_(ObjectStarted(this)) {}

AboutObject::~AboutObject() { ObjectEnded(id_); }

HRESULT AboutObject::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IQuorvexAboutBox)) {
        *out = static_cast<IQuorvexAboutBox*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG AboutObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG AboutObject::Release() {
    const LONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
}

HRESULT AboutObject::Show() {
    const auto switches = SwitchesFor(L"Show");
    WriteJournal(id_, "Show" + ResultField(switches.failure));
    HangIfAsked(switches);
    if (switches.failure) return *switches.failure;
    if (Switches().autoDialogs) return S_OK;  // as if OK was pressed at once

    // The dialog runs a message loop; stay alive even if the server disconnects us meanwhile.
    ComPtr<AboutObject> self = ComPtr<AboutObject>::Share(this);
    RunAboutDialog();
    return S_OK;
}

}  // namespace quorvex::substitute

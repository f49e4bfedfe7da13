#include "about_object.h"

#include "call_opening.h"
#include "dialogs.h"
#include "test_switches.h"

#include <new>

namespace quorvex::substitute {

ComPtr<AboutObject> AboutObject::Create() {
    return ComPtr<AboutObject>::Adopt(new (std::nothrow) AboutObject());
}

AboutObject::AboutObject() : DispatchImpl(AboutBoxTypeInfo()) {}

HRESULT AboutObject::Show() {
    if (const auto failure = OpenCall(Id(), SwitchesFor(L"Show"), "Show")) return *failure;
    if (Switches().autoDialogs) return S_OK;  // as if OK was pressed at once

    // The dialog runs a message loop; stay alive even if the server disconnects us meanwhile.
    ComPtr<AboutObject> self = ComPtr<AboutObject>::Share(this);
    RunAboutDialog();
    return S_OK;
}

}  // namespace quorvex::substitute

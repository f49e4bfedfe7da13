#include "type_library.h"

#include "process_environment.h"

#include <quorvex.h>

#include <oleauto.h>

namespace quorvex::substitute {
namespace {

InterfaceTypeInfo g_calendar;
InterfaceTypeInfo g_aboutBox;

HRESULT LoadInterface(ITypeLib* library, REFIID iid, InterfaceTypeInfo& out) {
    HRESULT hr = library->GetTypeInfoOfGuid(iid, out.dispatch.Put());
    if (FAILED(hr)) return hr;

    // For a dual interface the library describes the dispatch side; the vtable side is
    // reached through the pseudo implemented type -1.
    HREFTYPE vtableRef = 0;
    hr = out.dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtableRef);
    if (FAILED(hr)) return hr;
    return out.dispatch->GetRefTypeInfo(vtableRef, out.vtable.Put());
}

}  // namespace

TypeLibraryScope::TypeLibraryScope() {
    ComPtr<ITypeLib> library;
    status_ = LoadTypeLibEx(win32::ExecutablePath().c_str(), REGKIND_NONE, library.Put());
    if (SUCCEEDED(status_)) status_ = LoadInterface(library.Get(), IID_IQuorvexCalendar, g_calendar);
    if (SUCCEEDED(status_)) status_ = LoadInterface(library.Get(), IID_IQuorvexAboutBox, g_aboutBox);
}

TypeLibraryScope::~TypeLibraryScope() {
    g_calendar = {};
    g_aboutBox = {};
}

const InterfaceTypeInfo& CalendarTypeInfo() { return g_calendar; }
const InterfaceTypeInfo& AboutBoxTypeInfo() { return g_aboutBox; }

}  // namespace quorvex::substitute

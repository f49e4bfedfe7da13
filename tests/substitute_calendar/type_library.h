// The type information of our interfaces, from the type library embedded in this executable.
// IDispatch is answered from it, and the typelib marshaler of the clients reads the same library.
#pragma once

#include "com_ptr.h"

#include <oaidl.h>

namespace quorvex::substitute {

using win32::ComPtr;

struct InterfaceTypeInfo {
    ComPtr<ITypeInfo> dispatch;  // what GetTypeInfo hands out
    ComPtr<ITypeInfo> vtable;    // the dual interface's vtable part, which Invoke calls through
};

// Loads the library for the lifetime of the scope.
class TypeLibraryScope {
public:
    TypeLibraryScope();
    ~TypeLibraryScope();
    TypeLibraryScope(const TypeLibraryScope&) = delete;
    TypeLibraryScope& operator=(const TypeLibraryScope&) = delete;
    HRESULT Status() const { return status_; }

private:
    HRESULT status_;
};

const InterfaceTypeInfo& CalendarTypeInfo();
const InterfaceTypeInfo& AboutBoxTypeInfo();

}  // namespace quorvex::substitute

// IDispatch for a dual interface, answered from its type information.
#pragma once

#include "type_library.h"

#include <oleauto.h>

namespace quorvex::substitute {

using win32::ComPtr;

template <class Interface>
class DispatchImpl : public Interface {
protected:
    explicit DispatchImpl(const InterfaceTypeInfo& info) : info_(info) {}

public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        *result = ComPtr<ITypeInfo>(info_.dispatch).Detach();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        return DispGetIDsOfNames(info_.vtable.Get(), names, count, ids);
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override {
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        return info_.vtable->Invoke(static_cast<Interface*>(this), id, flags, params, result,
                                    exception, badArgument);
    }

private:
    InterfaceTypeInfo info_;
};

}  // namespace quorvex::substitute

// The one base of the server's automation objects: IUnknown with a reference count, IDispatch
// for a dual interface answered from its type information, and the object's life told to the
// server (ObjectStarted, ObjectEnded), which journals it and ends the server when it is idle.
// `Derived` is the final class that Release deletes; `kInterfaceId` its interface's IID.
#pragma once

#include "com_ptr.h"
#include "server.h"
#include "type_library.h"

#include <oleauto.h>

namespace quorvex::substitute {

using win32::ComPtr;

template <class Derived, class Interface, const IID& kInterfaceId>
class DispatchImpl : public Interface {
protected:
    explicit DispatchImpl(const InterfaceTypeInfo& info)
        : info_(info), id_(ObjectStarted(static_cast<Interface*>(this))) {}
    ~DispatchImpl() { ObjectEnded(id_); }

public:
    DispatchImpl(const DispatchImpl&) = delete;
    DispatchImpl& operator=(const DispatchImpl&) = delete;

    // The object's number in the journal.
    unsigned long Id() const { return id_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, kInterfaceId)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

    ULONG STDMETHODCALLTYPE Release() override {
        const LONG refs = InterlockedDecrement(&refs_);
        if (refs == 0) delete static_cast<Derived*>(this);
        return static_cast<ULONG>(refs);
    }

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
    unsigned long id_;
    LONG refs_ = 1;
};

}  // namespace quorvex::substitute

// The calendar application object clients create or find running (coclass Quorvex).
#pragma once

#include "com_ptr.h"
#include "dispatch_impl.h"

#include <quorvex.h>

namespace quorvex::substitute {

using win32::ComPtr;

class CalendarCoclass final : public DispatchImpl<IQuorvexCalendar> {
public:
    // Null when out of memory.
    static ComPtr<CalendarCoclass> Create();

    unsigned long Id() const { return id_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE ShowCalendar(LONG* trigger, VARIANT_BOOL* flag) override;
    HRESULT STDMETHODCALLTYPE Attach() override;
    HRESULT STDMETHODCALLTYPE Detach() override;
    HRESULT STDMETHODCALLTYPE AboutBox(IQuorvexAboutBox** result) override;
    HRESULT STDMETHODCALLTYPE ShowOptions(short* result) override;

private:
    CalendarCoclass();
    ~CalendarCoclass();

    LONG refs_ = 1;
    unsigned long id_;
};

}  // namespace quorvex::substitute

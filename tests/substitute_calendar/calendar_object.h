// The calendar application object clients create or find running (coclass Quorvex).
#pragma once

#include "dispatch_impl.h"

#include <quorvex.h>

namespace quorvex::substitute {

class CalendarCoclass final : public DispatchImpl<CalendarCoclass, IQuorvexCalendar, IID_IQuorvexCalendar> {
public:
    // Null when out of memory.
    static ComPtr<CalendarCoclass> Create();

    HRESULT STDMETHODCALLTYPE ShowCalendar(LONG* trigger, VARIANT_BOOL* flag) override;
    HRESULT STDMETHODCALLTYPE Attach() override;
    HRESULT STDMETHODCALLTYPE Detach() override;
    HRESULT STDMETHODCALLTYPE AboutBox(IQuorvexAboutBox** result) override;
    HRESULT STDMETHODCALLTYPE ShowOptions(short* result) override;

private:
    friend DispatchImpl;  // deletes it
    CalendarCoclass();
    ~CalendarCoclass() = default;
};

}  // namespace quorvex::substitute

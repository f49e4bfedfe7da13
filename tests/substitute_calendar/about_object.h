// The about box a calendar object hands out; Show shows it modally.
#pragma once

#include "com_ptr.h"
#include "dispatch_impl.h"

#include <quorvex.h>

namespace quorvex::substitute {

using win32::ComPtr;

class AboutObject final : public DispatchImpl<IQuorvexAboutBox> {
public:
    // Null when out of memory.
    static ComPtr<AboutObject> Create();

    unsigned long Id() const { return id_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Show() override;

private:
    AboutObject();
    ~AboutObject();

    LONG refs_ = 1;
    unsigned long id_;
};

}  // namespace quorvex::substitute

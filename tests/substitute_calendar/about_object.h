// The about box a calendar object hands out; Show shows it modally.
#pragma once

#include "dispatch_impl.h"

#include <quorvex.h>

namespace quorvex::substitute {

class AboutObject final : public DispatchImpl<AboutObject, IQuorvexAboutBox, IID_IQuorvexAboutBox> {
public:
    // Null when out of memory.
    static ComPtr<AboutObject> Create();

    HRESULT STDMETHODCALLTYPE Show() override;

private:
    friend DispatchImpl;  // deletes it
    AboutObject();
    ~AboutObject() = default;
};

}  // namespace quorvex::substitute

#include "calendar_com.h"

#include <windows.h>
#include <oleauto.h>

#include "quorvex.h"
#include "com_ptr.h"

namespace quorvex::win32 {
namespace {

class ComAboutBox final : public AboutBoxObject {
public:
    explicit ComAboutBox(ComPtr<IQuorvexAboutBox> about) : about_(std::move(about)) {}
    HResult Show() override { return about_->Show(); }

private:
    ComPtr<IQuorvexAboutBox> about_;
};

class ComCalendar final : public CalendarObject {
public:
    explicit ComCalendar(ComPtr<IQuorvexCalendar> calendar) : calendar_(std::move(calendar)) {}

    HResult ShowCalendar(std::int32_t& trigger, std::int16_t& flag) override {
        LONG t = trigger;
        VARIANT_BOOL f = flag;
        const HRESULT hr = calendar_->ShowCalendar(&t, &f);
        trigger = t;
        flag = f;
        return hr;
    }
    HResult Attach() override { return calendar_->Attach(); }
    HResult Detach() override { return calendar_->Detach(); }
    HResult AboutBox(std::unique_ptr<AboutBoxObject>& result) override {
        ComPtr<IQuorvexAboutBox> about;
        const HRESULT hr = calendar_->AboutBox(about.Put());
        result = about ? std::make_unique<ComAboutBox>(std::move(about)) : nullptr;  // success without one: none
        return hr;
    }
    HResult ShowOptions(std::int16_t& result) override {
        short r = 0;
        const HRESULT hr = calendar_->ShowOptions(&r);
        result = r;
        return hr;
    }

private:
    ComPtr<IQuorvexCalendar> calendar_;
};

}  // namespace

// Across the COM boundary a success code does not promise an object (Wine's GetActiveObject
// answers S_FALSE with none once a long-lived server has seen a few clients go): only a
// reference that is there counts.
CalendarRef ComCalendarClass::GetRunningCalendar() {
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(L"QuorvexV3.Quorvex", &clsid))) return nullptr;
    ComPtr<IUnknown> running;
    if (FAILED(GetActiveObject(clsid, nullptr, running.Put())) || !running) return nullptr;
    ComPtr<IQuorvexCalendar> calendar;
    if (FAILED(running->QueryInterface(IID_IQuorvexCalendar, calendar.PutVoid())) || !calendar) return nullptr;
    return std::make_unique<ComCalendar>(std::move(calendar));
}

CalendarRef ComCalendarClass::CreateCalendar() {
    ComPtr<IQuorvexCalendar> calendar;
    if (FAILED(CoCreateInstance(CLSID_Quorvex, nullptr, CLSCTX_LOCAL_SERVER, IID_IQuorvexCalendar,
                                calendar.PutVoid())) ||
        !calendar)
        return nullptr;
    return std::make_unique<ComCalendar>(std::move(calendar));
}

}  // namespace quorvex::win32

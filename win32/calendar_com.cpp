#include "calendar_com.h"

#include <windows.h>
#include <oleauto.h>

#include "calendar_ids.h"
#include "quorvex.h"
#include "com_ptr.h"
#include "text_conversion.h"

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

    HResult ShowCalendar(ShowTrigger trigger) override {
        // Passed by reference; whatever the application hands back is not read.
        LONG t = static_cast<LONG>(trigger);
        VARIANT_BOOL flag = VARIANT_TRUE;
        return calendar_->ShowCalendar(&t, &flag);
    }
    HResult Attach() override { return calendar_->Attach(); }
    HResult Detach() override { return calendar_->Detach(); }
    std::unique_ptr<AboutBoxObject> AboutBox() override {
        ComPtr<IQuorvexAboutBox> about;
        // A success code with no object counts as no about box.
        if (FAILED(calendar_->AboutBox(about.Put())) || !about) return nullptr;
        return std::make_unique<ComAboutBox>(std::move(about));
    }
    HResult ShowOptions() override {
        short answer = 0;
        return calendar_->ShowOptions(&answer);
    }
    HResult CoAllowSetForegroundWindow() override { return ::CoAllowSetForegroundWindow(calendar_.Get(), nullptr); }

private:
    ComPtr<IQuorvexCalendar> calendar_;
};

}  // namespace

// Across the COM boundary a success code does not promise an object (Wine's GetActiveObject
// answers S_FALSE with none once a long-lived server has seen a few clients go): only a
// reference that is there counts.
CalendarRef ComCalendarClass::GetRunningCalendar() {
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(AsWide(kCalendarProgId), &clsid))) return nullptr;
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

// QuorvexClientProbe.exe: calls the calendar application's methods from the command line and
// prints each result, for tests and smoke runs against the real or the substitute server.
//
//   QuorvexClientProbe [--dispatch] step...
//     create                  CLSIDFromProgID("QuorvexV3.Quorvex") + CoCreateInstance (local server)
//     active                  CLSIDFromProgID + GetActiveObject
//     show <trigger> <flag>   ShowCalendar (prints the values as returned)
//     attach | detach         Attach / Detach
//     about                   AboutBox, then Show on the returned about box, then release it
//     aboutbox                AboutBox only; the about box is kept until "release"
//     options                 ShowOptions (prints the value)
//     release                 releases the calendar object and any kept about box
//     sleep <ms>              waits, holding what is held
//     bench <n>               n Attach/Detach pairs; prints the mean time of one call in microseconds
//   --dispatch makes the method calls through IDispatch (GetIDsOfNames + Invoke) instead of
//   the vtable.
//
// One line per step on stdout, flushed at once:  <step> hr=0x%08X ms=<elapsed>[ <name>=<value>]...
// Exit code 0 when every step succeeded, 1 when any failed, 2 for a usage error. Steps after a
// failure still run.
#include "calendar_ids.h"
#include "com_ptr.h"
#include "wide_text.h"

#include <quorvex.h>

#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using quorvex::win32::ComPtr;

struct Outcome {
    HRESULT hr = S_OK;
    std::string fields;  // " name=value" pairs
};

using quorvex::win32::ComApartment;

class VariantHolder {
public:
    VariantHolder() { VariantInit(&value); }
    ~VariantHolder() { VariantClear(&value); }
    VariantHolder(const VariantHolder&) = delete;
    VariantHolder& operator=(const VariantHolder&) = delete;
    VARIANT value;
};

HRESULT CalendarClsid(CLSID& clsid) { return CLSIDFromProgID(quorvex::win32::AsWide(quorvex::kCalendarProgId), &clsid); }

class ExceptionInfo {
public:
    ExceptionInfo() : info{} {}
    ~ExceptionInfo() {
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    ExceptionInfo(const ExceptionInfo&) = delete;
    ExceptionInfo& operator=(const ExceptionInfo&) = delete;
    EXCEPINFO info;
};

// Invokes a method by name; `args` are in the reverse order IDispatch wants them. A method's
// failure arrives as DISP_E_EXCEPTION; its own HRESULT is returned instead, as a vtable call
// would see it.
HRESULT InvokeByName(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args, VARIANT* result) {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    ExceptionInfo exception;
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, &exception.info,
                        nullptr);
    if (hr == DISP_E_EXCEPTION && FAILED(exception.info.scode)) return exception.info.scode;
    return hr;
}

class Probe {
public:
    explicit Probe(bool viaDispatch) : viaDispatch_(viaDispatch) {}

    Outcome Create() {
        CLSID clsid{};
        HRESULT hr = CalendarClsid(clsid);
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IQuorvexCalendar, calendar_.PutVoid());
        return {hr, {}};
    }

    Outcome Active() {
        CLSID clsid{};
        HRESULT hr = CalendarClsid(clsid);
        ComPtr<IUnknown> running;
        if (SUCCEEDED(hr)) hr = GetActiveObject(clsid, nullptr, running.Put());
        if (SUCCEEDED(hr)) hr = running->QueryInterface(IID_IQuorvexCalendar, calendar_.PutVoid());
        return {hr, {}};
    }

    Outcome Show(LONG trigger, VARIANT_BOOL flag) {
        if (!calendar_) return {E_POINTER, {}};
        HRESULT hr;
        if (viaDispatch_) {
            VARIANT args[2];
            VariantInit(&args[0]);
            VariantInit(&args[1]);
            args[0].vt = VT_BOOL | VT_BYREF;
            args[0].pboolVal = &flag;
            args[1].vt = VT_I4 | VT_BYREF;
            args[1].plVal = &trigger;
            hr = InvokeByName(calendar_.Get(), L"ShowCalendar", {args[0], args[1]}, nullptr);
        } else {
            hr = calendar_->ShowCalendar(&trigger, &flag);
        }
        return {hr, " trigger=" + std::to_string(trigger) + " flag=" + std::to_string(static_cast<int>(flag))};
    }

    Outcome Attach() { return Simple(L"Attach", &IQuorvexCalendar::Attach); }
    Outcome Detach() { return Simple(L"Detach", &IQuorvexCalendar::Detach); }

    Outcome AboutBox(bool showAndRelease) {
        if (!calendar_) return {E_POINTER, {}};
        HRESULT hr;
        ComPtr<IQuorvexAboutBox> about;
        if (viaDispatch_) {
            VariantHolder result;
            hr = InvokeByName(calendar_.Get(), L"AboutBox", {}, &result.value);
            if (SUCCEEDED(hr) && result.value.vt == VT_DISPATCH && result.value.pdispVal)
                hr = result.value.pdispVal->QueryInterface(IID_IQuorvexAboutBox, about.PutVoid());
            else if (SUCCEEDED(hr))
                hr = E_UNEXPECTED;
        } else {
            hr = calendar_->AboutBox(about.Put());
        }
        if (FAILED(hr)) return {hr, {}};
        if (!showAndRelease) {
            aboutBoxes_.push_back(std::move(about));
            return {hr, {}};
        }
        hr = viaDispatch_ ? InvokeByName(about.Get(), L"Show", {}, nullptr) : about->Show();
        return {hr, {}};
    }

    Outcome Options() {
        if (!calendar_) return {E_POINTER, {}};
        short value = 0;
        HRESULT hr;
        if (viaDispatch_) {
            VariantHolder result;
            hr = InvokeByName(calendar_.Get(), L"ShowOptions", {}, &result.value);
            if (SUCCEEDED(hr)) hr = VariantChangeType(&result.value, &result.value, 0, VT_I2);
            if (SUCCEEDED(hr)) value = result.value.iVal;
        } else {
            hr = calendar_->ShowOptions(&value);
        }
        return {hr, " result=" + std::to_string(value)};
    }

    Outcome Bench(long pairs) {
        if (!calendar_) return {E_POINTER, {}};
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        HRESULT hr = S_OK;
        for (long i = 0; i < pairs && SUCCEEDED(hr); ++i) {
            hr = Attach().hr;
            if (SUCCEEDED(hr)) hr = Detach().hr;
        }
        QueryPerformanceCounter(&end);
        const double micros = static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 /
                              static_cast<double>(frequency.QuadPart) / (2.0 * (pairs > 0 ? pairs : 1));
        return {hr, " per_call_us=" + std::to_string(static_cast<long>(micros))};
    }

    Outcome Release() {
        aboutBoxes_.clear();
        calendar_.Reset();
        return {S_OK, {}};
    }

private:
    Outcome Simple(const wchar_t* name, HRESULT (STDMETHODCALLTYPE IQuorvexCalendar::*method)()) {
        if (!calendar_) return {E_POINTER, {}};
        if (viaDispatch_) return {InvokeByName(calendar_.Get(), name, {}, nullptr), {}};
        return {(calendar_.Get()->*method)(), {}};
    }

    bool viaDispatch_;
    ComPtr<IQuorvexCalendar> calendar_;
    std::vector<ComPtr<IQuorvexAboutBox>> aboutBoxes_;
};

void Print(const std::string& step, const Outcome& outcome, ULONGLONG elapsedMs) {
    std::printf("%s hr=0x%08lX ms=%llu%s\n", step.c_str(), static_cast<unsigned long>(outcome.hr),
                static_cast<unsigned long long>(elapsedMs), outcome.fields.c_str());
    std::fflush(stdout);
}

bool ParseLong(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    return *text != '\0' && *end == '\0';
}

int Usage() {
    std::fprintf(stderr,
                 "usage: QuorvexClientProbe [--dispatch] step...\n"
                 "steps: create | active | show <trigger> <flag> | attach | detach | about | aboutbox |\n"
                 "       options | release | sleep <ms> | bench <n>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool viaDispatch = argc > 1 && std::string(argv[1]) == "--dispatch";
    if (viaDispatch) ++first;
    if (first >= argc) return Usage();

    ComApartment apartment;
    if (FAILED(apartment.Status())) {
        Print("init", {apartment.Status(), {}}, 0);
        return 1;
    }

    Probe probe(viaDispatch);
    bool allSucceeded = true;
    for (int i = first; i < argc; ++i) {
        const std::string step = argv[i];
        const ULONGLONG start = GetTickCount64();
        Outcome outcome;
        if (step == "create") {
            outcome = probe.Create();
        } else if (step == "active") {
            outcome = probe.Active();
        } else if (step == "show" && i + 2 < argc) {
            long trigger = 0, flag = 0;
            if (!ParseLong(argv[i + 1], trigger) || !ParseLong(argv[i + 2], flag)) return Usage();
            i += 2;
            outcome = probe.Show(trigger, static_cast<VARIANT_BOOL>(flag));
        } else if (step == "attach") {
            outcome = probe.Attach();
        } else if (step == "detach") {
            outcome = probe.Detach();
        } else if (step == "about") {
            outcome = probe.AboutBox(true);
        } else if (step == "aboutbox") {
            outcome = probe.AboutBox(false);
        } else if (step == "options") {
            outcome = probe.Options();
        } else if (step == "release") {
            outcome = probe.Release();
        } else if (step == "bench" && i + 1 < argc) {
            long pairs = 0;
            if (!ParseLong(argv[++i], pairs) || pairs <= 0) return Usage();
            outcome = probe.Bench(pairs);
        } else if (step == "sleep" && i + 1 < argc) {
            long ms = 0;
            if (!ParseLong(argv[++i], ms) || ms < 0) return Usage();
            Sleep(static_cast<DWORD>(ms));
        } else {
            return Usage();
        }
        Print(step, outcome, GetTickCount64() - start);
        if (FAILED(outcome.hr)) allSucceeded = false;
    }
    return allSucceeded ? 0 : 1;
}

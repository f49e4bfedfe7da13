#include "server.h"

#include "calendar_object.h"
#include "calendar_window.h"
#include "journal_writer.h"
#include "test_switches.h"

#include <quorvex.h>

#include <oleauto.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// Everything here runs on the one apartment thread: COM delivers every call to our
// objects through that thread's message queue, so no locking is needed.

namespace quorvex::substitute {
namespace {

constexpr UINT kCheckLifetime = WM_APP + 1;
constexpr UINT_PTR kIdleTimer = 1;

enum class ExitReason { LastClient, Idle, Request };

const char* ReasonName(ExitReason reason) {
    switch (reason) {
        case ExitReason::LastClient: return "lastclient";
        case ExitReason::Idle: return "idle";
        case ExitReason::Request: return "request";
    }
    return "?";
}

struct ServerState {
    HWND window = nullptr;
    std::optional<DWORD> classCookie;
    std::optional<DWORD> runningCookie;
    unsigned long runningId = 0;
    bool runningEnded = false;
    bool runningTried = false;
    std::map<unsigned long, IUnknown*> live;  // not owning: the objects report their end
    unsigned long nextId = 1;
    LONG locks = 0;
    bool everUsed = false;  // an object or lock has existed: from then on, none left means exit
    std::optional<ExitReason> exitReason;  // set once the server is on its way out
};

ServerState g_server;

void PostLifetimeCheck() {
    if (g_server.window) PostMessageW(g_server.window, kCheckLifetime, 0, 0);
}

void MarkUsed() {
    if (g_server.everUsed) return;
    g_server.everUsed = true;
    if (g_server.window) KillTimer(g_server.window, kIdleTimer);
}

// A weak registration leaves the object's lifetime to its clients; a strong one (for an
// instance the user started) keeps it until the server closes.
void RegisterRunning(IUnknown* object, unsigned long id, DWORD strength) {
    g_server.runningTried = true;
    DWORD cookie = 0;
    const HRESULT hr = RegisterActiveObject(object, CLSID_Quorvex, strength, &cookie);
    if (SUCCEEDED(hr)) {
        g_server.runningCookie = cookie;
        g_server.runningId = id;
    }
    WriteJournal(id, "RunningObject" + ResultField(FAILED(hr) ? std::optional<HRESULT>(hr) : std::nullopt));
}

void RevokeRunning() {
    if (!g_server.runningCookie) return;
    RevokeActiveObject(*g_server.runningCookie, nullptr);
    g_server.runningCookie.reset();
}

void DisconnectLiveObjects() {
    // Hold them while disconnecting: dropping the stubs' references may end them meanwhile.
    std::vector<ComPtr<IUnknown>> objects;
    for (const auto& [id, object] : g_server.live) objects.push_back(ComPtr<IUnknown>::Share(object));
    for (const auto& object : objects) CoDisconnectObject(object.Get(), 0);
}

void Shutdown(ExitReason reason) {
    if (g_server.exitReason) return;
    g_server.exitReason = reason;
    KillTimer(g_server.window, kIdleTimer);

    // Revoke first, so no new client reaches a process on its way out.
    RevokeRunning();
    if (g_server.classCookie) {
        CoRevokeClassObject(*g_server.classCookie);
        g_server.classCookie.reset();
    }
    if (reason == ExitReason::Request) DisconnectLiveObjects();

    CloseCalendarWindow();
    PostQuitMessage(0);
}

void CheckLifetime() {
    if (g_server.exitReason) return;
    if (g_server.runningEnded) {
        // The registered object is gone: its entry would only hand out a dead reference.
        g_server.runningEnded = false;
        RevokeRunning();
    }
    if (g_server.everUsed && g_server.live.empty() && g_server.locks == 0) Shutdown(ExitReason::LastClient);
}

LRESULT CALLBACK ServerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            Shutdown(ExitReason::Request);
            return 0;
        case WM_TIMER:
            if (wParam == kIdleTimer) {
                KillTimer(window, kIdleTimer);
                if (!g_server.everUsed) Shutdown(ExitReason::Idle);
                return 0;
            }
            break;
        case kCheckLifetime:
            CheckLifetime();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Lives as long as the process, so its reference count does not matter.
class CalendarClassFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (g_server.exitReason) return CO_E_SERVER_STOPPING;
        const auto switches = SwitchesFor(L"CreateInstance");
        if (switches.failure) {
            // 0 gives a success code with no object, as a faulty server might.
            WriteJournal(0, "CreateInstance" + ResultField(switches.failure));
            HangIfAsked(switches);
            return *switches.failure;
        }
        HangIfAsked(switches);

        ComPtr<CalendarCoclass> object = CalendarCoclass::Create();
        if (!object) return E_OUTOFMEMORY;
        // Registered here, before the creator gets it, so a second client can find it as soon
        // as the first one holds it.
        if (!g_server.runningTried) RegisterRunning(object.Get(), object->Id(), ACTIVEOBJECT_WEAK);
        return object->QueryInterface(iid, out);
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) {
            ++g_server.locks;
            MarkUsed();
        } else if (g_server.locks > 0) {
            --g_server.locks;
            PostLifetimeCheck();
        }
        return S_OK;
    }
};

CalendarClassFactory g_factory;

HWND CreateServerWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ServerWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kServerWindowClass;
    if (!RegisterClassExW(&wc)) return nullptr;
    // A hidden top-level window rather than a message-only one, so FindWindow finds it.
    return CreateWindowExW(0, kServerWindowClass, kServerWindowTitle, WS_OVERLAPPED, CW_USEDEFAULT,
                           CW_USEDEFAULT, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
}

}  // namespace

unsigned long ObjectStarted(IUnknown* object) {
    const unsigned long id = g_server.nextId++;
    g_server.live[id] = object;
    MarkUsed();
    WriteJournal(id, "ObjectCreated");
    return id;
}

void ObjectEnded(unsigned long id) {
    g_server.live.erase(id);
    if (id == g_server.runningId) g_server.runningEnded = true;
    WriteJournal(id, "ObjectReleased");
    PostLifetimeCheck();
}

void LeaveInMidCall() {
    RevokeRunning();
    if (g_server.classCookie) CoRevokeClassObject(*g_server.classCookie);
    WriteJournal(0, "ServerExit reason=midcall");
    ExitProcess(0);
}

int RunServer(StartMode mode) {
    WriteJournal(0, std::string("ServerStart mode=") + (mode == StartMode::Embedding ? "embedding" : "standalone"));

    g_server.window = CreateServerWindow();
    if (!g_server.window) return 1;

    DWORD classCookie = 0;
    const HRESULT hr = CoRegisterClassObject(CLSID_Quorvex, &g_factory, CLSCTX_LOCAL_SERVER,
                                             REGCLS_MULTIPLEUSE, &classCookie);
    if (FAILED(hr)) {
        WriteJournal(0, "ServerExit reason=error" + ResultField(hr));
        DestroyWindow(g_server.window);
        return 1;
    }
    g_server.classCookie = classCookie;

    if (mode == StartMode::Standalone) {
        // Started by the user: the instance stays registered, and the process running,
        // until it is closed.
        ComPtr<CalendarCoclass> first = CalendarCoclass::Create();
        if (first) RegisterRunning(first.Get(), first->Id(), ACTIVEOBJECT_STRONG);
    }

    if (!g_server.everUsed && Switches().idleMs > 0)
        SetTimer(g_server.window, kIdleTimer, Switches().idleMs, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    Shutdown(ExitReason::Request);  // a stray WM_QUIT: still revoke everything; no-op otherwise
    // Journaled only now, so it is the process's last line even when a call that was in a
    // modal dialog at the time of a close request has finished since.
    WriteJournal(0, std::string("ServerExit reason=") + ReasonName(*g_server.exitReason));
    DestroyWindow(g_server.window);
    g_server.window = nullptr;
    return 0;
}

}  // namespace quorvex::substitute

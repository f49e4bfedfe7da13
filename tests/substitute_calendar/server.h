// The calendar class's local server: class object, running object and process lifetime.
//
// Lifetime: every COM object of the process (calendar and about-box objects alike) counts as
// alive from construction to destruction. COM's stub manager drops its reference to an object
// when the last client reference from outside is released (under Wine that is the only signal;
// IExternalConnection there reports just the 0-to-1 and 1-to-0 transitions), so once nothing is
// alive and no LockServer lock is held, no client is left and the server exits ("lastclient").
// Before the first object ever exists the idle time-out (QVX_IDLE_MS) applies instead ("idle").
// WM_CLOSE to the hidden server window ends it at once, disconnecting clients ("request").
#pragma once

#include <unknwn.h>

namespace quorvex::substitute {

enum class StartMode { Embedding, Standalone };

inline constexpr wchar_t kServerWindowClass[] = L"QuorvexSubstituteServer";
inline constexpr wchar_t kServerWindowTitle[] = L"Quorvex Substitute Server";

// Serves until the server exits; returns the process exit code.
// Expects COM initialised (apartment-threaded) and the type library loaded.
int RunServer(StartMode mode);

// Revokes both registrations and ends the process at once, inside a call that then never
// answers: an application that quits while a client waits on it ("midcall").
[[noreturn]] void LeaveInMidCall();

// Every COM object of the process reports its birth and death here. Ids count 1, 2, 3, ...
unsigned long ObjectStarted(IUnknown* object);
void ObjectEnded(unsigned long id);

}  // namespace quorvex::substitute

// The calendar application's automation objects as the listener uses them. Destroying a
// reference releases it without calling any of the object's methods.
#pragma once

#include <cstdint>
#include <memory>

namespace quorvex {

using HResult = std::int32_t;

// Who asks the calendar application to show itself; it receives the value as the trigger.
enum class ShowTrigger : std::int32_t { HotKey = 0, Tray = 1 };

class AboutBoxObject {
public:
    virtual ~AboutBoxObject() = default;
    virtual HResult Show() = 0;
};

class CalendarObject {
public:
    virtual ~CalendarObject() = default;
    // The application shows itself; the flag it receives is always True.
    virtual HResult ShowCalendar(ShowTrigger trigger) = 0;
    virtual HResult Attach() = 0;
    virtual HResult Detach() = 0;
    // The about-box object, or none when the call failed or gave none.
    virtual std::unique_ptr<AboutBoxObject> AboutBox() = 0;
    // Returns when the user has closed the options dialog; its answer is not used.
    virtual HResult ShowOptions() = 0;
    // Hands this process's right to bring a window to the front on to the object's server;
    // fails when this process holds no such right or the object cannot take it.
    virtual HResult CoAllowSetForegroundWindow() = 0;
};

using CalendarRef = std::unique_ptr<CalendarObject>;

// How the listener reaches the calendar application's class.
class CalendarClass {
public:
    virtual ~CalendarClass() = default;
    // The running object registered for the ProgID, as the calendar interface; null when none.
    virtual CalendarRef GetRunningCalendar() = 0;
    // A new instance of the class in the server's process (starting it); null on failure.
    virtual CalendarRef CreateCalendar() = 0;
};

}  // namespace quorvex

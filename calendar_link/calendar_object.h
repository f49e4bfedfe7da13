// The calendar application's automation objects as the listener calls them. Destroying a
// reference releases it without calling any of the object's methods.
#pragma once

#include <cstdint>
#include <memory>

namespace quorvex {

using HResult = std::int32_t;

inline bool Failed(HResult hr) { return hr < 0; }

class AboutBoxObject {
public:
    virtual ~AboutBoxObject() = default;
    virtual HResult Show() = 0;
};

class CalendarObject {
public:
    virtual ~CalendarObject() = default;
    virtual HResult ShowCalendar(std::int32_t& trigger, std::int16_t& flag) = 0;
    virtual HResult Attach() = 0;
    virtual HResult Detach() = 0;
    virtual HResult AboutBox(std::unique_ptr<AboutBoxObject>& result) = 0;
    virtual HResult ShowOptions(std::int16_t& result) = 0;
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

// The calendar application reached through COM.
#pragma once

#include "calendar_class.h"

namespace quorvex::win32 {

class ComCalendarClass final : public CalendarClass {
public:
    CalendarRef GetRunningCalendar() override;
    CalendarRef CreateCalendar() override;
};

}  // namespace quorvex::win32

// The "Quorvex Calendar" window: a month calendar control in a small top-level window.
#pragma once

namespace quorvex::substitute {

inline constexpr wchar_t kCalendarWindowClass[] = L"QuorvexCalendarWindow";
inline constexpr wchar_t kCalendarWindowTitle[] = L"Quorvex Calendar";

// Creates the window on first use, then shows it and brings it to the front. Returns at once.
void ShowCalendarWindow();

// Closes it if open.
void CloseCalendarWindow();

}  // namespace quorvex::substitute

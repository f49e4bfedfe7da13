// The tray control's record goes to Shell_NotifyIconA as the first NOTIFYICONDATAA form.
#include <windows.h>
#include <shellapi.h>

#include <cstddef>

#include "notify_icon.h"

namespace quorvex::win32 {

using quorvex::NotifyIconRecord;

static_assert(sizeof(NotifyIconRecord) == NOTIFYICONDATAA_V1_SIZE);
static_assert(sizeof(void*) != 4 || sizeof(NotifyIconRecord) == 88);
static_assert(offsetof(NotifyIconRecord, cbSize) == offsetof(NOTIFYICONDATAA, cbSize));
static_assert(offsetof(NotifyIconRecord, hWnd) == offsetof(NOTIFYICONDATAA, hWnd));
static_assert(offsetof(NotifyIconRecord, uID) == offsetof(NOTIFYICONDATAA, uID));
static_assert(offsetof(NotifyIconRecord, uFlags) == offsetof(NOTIFYICONDATAA, uFlags));
static_assert(offsetof(NotifyIconRecord, uCallbackMessage) == offsetof(NOTIFYICONDATAA, uCallbackMessage));
static_assert(offsetof(NotifyIconRecord, hIcon) == offsetof(NOTIFYICONDATAA, hIcon));
static_assert(offsetof(NotifyIconRecord, szTip) == offsetof(NOTIFYICONDATAA, szTip));
static_assert(sizeof(NotifyIconRecord::szTip) == 64);
static_assert(kWmMouseMove == WM_MOUSEMOVE && kWmLButtonUp == WM_LBUTTONUP && kWmRButtonUp == WM_RBUTTONUP);

bool ShellNotifyIcon(std::uint32_t message, const NotifyIconRecord& record) {
    // The shell only reads the record; the API is declared without const.
    return Shell_NotifyIconA(message, reinterpret_cast<NOTIFYICONDATAA*>(const_cast<NotifyIconRecord*>(&record))) != FALSE;
}

}  // namespace quorvex::win32

// What the shell posts to an icon's owner when the mouse acts on the icon (the classic form:
// wParam = the icon's uID, lParam = the mouse message).
#pragma once

#include "tray_recorder.h"

#include <windows.h>

#include <initializer_list>

namespace quorvex::winebed {

bool PostTrayCallback(HWND owner, UINT callbackMessage, UINT id, UINT mouseMessage);
// Fails when the icon has no callback message.
bool PostTrayCallback(const TrayIcon& icon, UINT mouseMessage);
// Several in a row, e.g. {WM_RBUTTONDOWN, WM_RBUTTONUP} for a right click, or
// {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP} for a double click.
bool PostTrayCallbacks(const TrayIcon& icon, std::initializer_list<UINT> mouseMessages);
// The same, sent as Wine's task bar sends them (SendNotifyMessage): a sent message is handled
// even while the program waits inside a COM call, where a posted one stays queued.
bool SendTrayCallbacks(const TrayIcon& icon, std::initializer_list<UINT> mouseMessages);

}  // namespace quorvex::winebed

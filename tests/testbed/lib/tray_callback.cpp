/*
 * Delivers mouse messages to an icon's owner window, using the callback message and uID the
 * recorder noted for that icon. The single form posts one message; the list forms keep the given
 * order and stop at the first failure, leaving earlier messages delivered.
 */
#include "tray_callback.h"

namespace quorvex::winebed {

bool PostTrayCallback(HWND owner, UINT callbackMessage, UINT id, UINT mouseMessage) {
    return PostMessageW(owner, callbackMessage, id, mouseMessage) != FALSE;
}

bool PostTrayCallback(const TrayIcon& icon, UINT mouseMessage) {
    // Zero means no accepted record has set a callback message.
    return icon.callbackMessage != 0 &&
           PostTrayCallback(icon.OwnerWindow(), icon.callbackMessage, icon.id, mouseMessage);
}

bool PostTrayCallbacks(const TrayIcon& icon, std::initializer_list<UINT> mouseMessages) {
    for (UINT message : mouseMessages)
        if (!PostTrayCallback(icon, message)) return false;
    return true;
}

bool SendTrayCallbacks(const TrayIcon& icon, std::initializer_list<UINT> mouseMessages) {
    if (icon.callbackMessage == 0) return false;
    for (UINT message : mouseMessages)
        if (!SendNotifyMessageW(icon.OwnerWindow(), icon.callbackMessage, icon.id, message)) return false;
    return true;
}

}  // namespace quorvex::winebed

// Loaded into every GUI process of the prefix by the test bed's global hook. When a popup menu
// is about to open, it reads the menu's items (another process cannot: Wine gives it -1 items)
// and hands them to the test bed's reader window. It sees the message after the owner's window
// procedure has run, so the menu is as the owner prepared it.
#include "menu_hook_protocol.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using quorvex::winebed::kMenuRecordTag;
using quorvex::winebed::kMenuSinkClass;

std::wstring Hex(ULONG_PTR value) {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%llx", static_cast<unsigned long long>(value));
    return buffer;
}

std::wstring ItemText(HMENU menu, int index) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(index), TRUE, &info) || info.cch == 0) return {};
    std::wstring text(info.cch + 1, L'\0');
    info.dwTypeData = text.data();
    info.cch += 1;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(index), TRUE, &info)) return {};
    text.resize(info.cch);
    return text;
}

std::wstring Describe(HWND owner, HMENU menu) {
    std::wstring text = std::to_wstring(GetCurrentProcessId()) + L'\t' + Hex(reinterpret_cast<ULONG_PTR>(owner)) +
                        L'\t' + Hex(reinterpret_cast<ULONG_PTR>(menu)) + L'\n';
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        text += std::to_wstring(info.wID) + L'\t' + Hex(info.fType) + L'\t' + Hex(info.fState) + L'\t' +
                (info.hSubMenu ? L"1" : L"0") + L'\t' + ItemText(menu, i) + L'\n';
    }
    return text;
}

void Report(HWND owner, HMENU menu) {
    HWND sink = FindWindowW(kMenuSinkClass, nullptr);
    if (!sink) return;
    std::wstring text = Describe(owner, menu);
    COPYDATASTRUCT data{};
    data.dwData = kMenuRecordTag;
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = text.data();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(sink, WM_COPYDATA, reinterpret_cast<WPARAM>(owner), reinterpret_cast<LPARAM>(&data),
                        SMTO_ABORTIFHUNG, 5000, &result);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK QvxMenuHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (sent->message == WM_INITMENUPOPUP && !HIWORD(sent->lParam))  // not the window menu
            Report(sent->hwnd, reinterpret_cast<HMENU>(sent->wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

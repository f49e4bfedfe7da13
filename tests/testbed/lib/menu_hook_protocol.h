// How qvx_menuhook.dll, loaded into every process by a global hook, reports a popup menu about
// to open: WM_COPYDATA to the reader's window (wParam = the menu's owner window), dwData =
// kMenuRecordTag, lpData = UTF-16 text of lines separated by '\n':
//   <pid>\t<owner window, hex>\t<menu handle, hex>
//   <id>\t<type, hex>\t<state, hex>\t<1 if it opens a submenu, else 0>\t<text>     (one per item)
#pragma once

namespace quorvex::winebed {

inline constexpr wchar_t kMenuSinkClass[] = L"QvxMenuHookSink";
inline constexpr unsigned long kMenuRecordTag = 0x514D4E55;  // "QMNU"
inline constexpr char kMenuHookProcName[] = "QvxMenuHookProc";

}  // namespace quorvex::winebed

// Registration of the local server: ProgID, class, both interfaces (typelib marshaler) and the
// type library embedded in this executable. Machine-wide in HKLM\Software\Classes when that is
// writable (always under Wine, which finds classes only there), else per user in
// HKCU\Software\Classes.
#pragma once

#include <windows.h>

#include <string>

namespace quorvex::substitute {

// Return ERROR_SUCCESS or the Win32 error that stopped them.
LONG RegisterServer(const std::wstring& exePath);
LONG UnregisterServer();

}  // namespace quorvex::substitute

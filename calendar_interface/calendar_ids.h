// What identifies the Quorvex calendar application to its clients: the automation class and
// interfaces (they must match quorvex.idl), and where it keeps the options the listener reads.
// Plain constants, for code with and without the COM headers.
#pragma once

#include <cstdint>

namespace quorvex {

struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

inline constexpr char16_t kCalendarProgId[] = u"QuorvexV3.Quorvex";

inline constexpr Guid kCalendarClsid{0xB4259E30, 0x1D1D, 0x4BCD,
                                     {0x99, 0x51, 0x33, 0x66, 0x34, 0x12, 0x1A, 0x96}};
inline constexpr Guid kCalendarIid{0xF4A28DF4, 0xEFB6, 0x424E,
                                   {0xB6, 0xDD, 0x14, 0x38, 0x19, 0xA8, 0xB8, 0x35}};
inline constexpr Guid kAboutBoxIid{0x44CC3B6A, 0x04FE, 0x474A,
                                   {0xBD, 0x9E, 0x8B, 0xB2, 0x44, 0x29, 0x7B, 0xF8}};
inline constexpr Guid kTypeLibId{0x6E3C0A51, 0x8F0B, 0x4C5E,
                                 {0x9A, 0x2D, 0x3B, 0x7F, 0x1C, 0x4D, 0x8E, 0x20}};

// The options: strings in the per-user store of Visual Basic programs, under
// HKEY_CURRENT_USER\<kSettingsRoot>\<application>\<section>.
inline constexpr char16_t kSettingsRoot[] = u"Software\\VB and VBA Program Settings";
inline constexpr char16_t kSettingsApplication[] = u"Quorvex";
inline constexpr char16_t kSettingsSection[] = u"FormCalOptions";

inline constexpr char16_t kKeyCheckShowInSystemTray[] = u"CheckShowInSystemTray";
inline constexpr char16_t kKeyOptionCtrlShiftC[] = u"OptionCtrlShiftC";
inline constexpr char16_t kKeyOptionWindowsC[] = u"OptionWindowsC";

}  // namespace quorvex

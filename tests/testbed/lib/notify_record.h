// What Wine's Shell_NotifyIcon hands to the taskbar window: WM_COPYDATA with dwData = NIM_ADD,
// NIM_MODIFY or NIM_DELETE, wParam = the owner window, and a payload whose layout is Wine's own
// and changed between Wine 8.0 and Wine 10.0 (offsets in bytes; an icon's description is its
// width, height, planes and bits per pixel, 4 bytes each, all 0 without the icon):
//
//   Wine 8.0  Wine 10.0  size  field
//          0          0     4  owner window, as a 32-bit value
//          4          4     4  uID
//          8          8     4  uFlags
//         12         12     4  uCallbackMessage (0 unless uFlags has NIF_MESSAGE)
//          -         16    16  the icon's description
//         16         32   256  tip, 128 UTF-16 characters (empty unless NIF_TIP)
//        272        288     8  dwState, dwStateMask
//        280        296   512  balloon text, 256 UTF-16 characters
//        792        808     4  balloon timeout / version
//        796        812   128  balloon title, 64 UTF-16 characters
//        924        940     4  balloon flags
//        928        944    16  guidItem
//        944          -    16  the icon's description
//          -        960    16  the balloon icon's description (hBalloonIcon; Wine 8 sends none)
//        960        976        the header's end: the icon's AND mask, then its colour bits, each
//                              as GetBitmapBits gives them (rows top-down, each padded to 16
//                              bits); in Wine 10 then the balloon icon's, the same way.
//
// The same header serves the ANSI and Unicode calls and every NOTIFYICONDATA size: Wine
// converts the caller's record (for the smallest form, its 64-character ANSI tip) first.
// A monochrome icon has no colour bits; its mask is twice the icon's height (AND then XOR).
// The decoder tells the layouts apart by the record alone: only one of them accounts for every
// byte (the header's size plus the bits its descriptions announce).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

enum class NotifyLayout { Wine8, Wine10 };

// The header's size in each layout.
std::size_t NotifyHeaderSize(NotifyLayout layout);
const char* NotifyLayoutName(NotifyLayout layout);

struct TrayIconImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t bitsPerPixel = 0;
    std::vector<std::uint8_t> mask;    // 1 bit per pixel, rows padded to 16 bits
    std::vector<std::uint8_t> colour;  // empty for a monochrome icon

    // The AND-mask bit: true where the icon is transparent.
    bool Transparent(std::uint32_t x, std::uint32_t y) const;
    // 0xAARRGGBB of a pixel of a 32-bit icon; 0 for other depths.
    std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) const;
    bool operator==(const TrayIconImage&) const = default;
};

struct NotifyRecord {
    NotifyLayout layout = NotifyLayout::Wine8;  // the layout the record was in
    std::uint32_t message = 0;  // NIM_ADD, NIM_MODIFY or NIM_DELETE
    std::uint32_t owner = 0;    // the owner window's handle value
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::uint32_t callbackMessage = 0;
    std::wstring tip;
    std::uint32_t state = 0;
    std::uint32_t stateMask = 0;
    std::wstring info;
    std::uint32_t timeoutOrVersion = 0;
    std::wstring infoTitle;
    std::uint32_t infoFlags = 0;
    std::uint8_t guid[16] = {};
    std::optional<TrayIconImage> icon;         // present when the record carries icon bits
    std::optional<TrayIconImage> balloonIcon;  // the same for the balloon's own icon
};

// Decodes one payload; on a malformed one returns nothing and says why in *error.
std::optional<NotifyRecord> DecodeNotifyRecord(std::uint32_t message, const void* data,
                                               std::size_t size, std::string* error = nullptr);

// Bytes that GetBitmapBits gives for a bitmap of this shape.
std::size_t BitmapBitsSize(std::uint32_t width, std::uint32_t height, std::uint32_t planes,
                           std::uint32_t bitsPerPixel);

}  // namespace quorvex::winebed

// What Wine's Shell_NotifyIcon hands to the taskbar window: WM_COPYDATA with dwData = NIM_ADD,
// NIM_MODIFY or NIM_DELETE, wParam = the owner window, and this payload (Wine 8.0):
//
//   offset  size  field
//        0     4  owner window, as a 32-bit value
//        4     4  uID
//        8     4  uFlags
//       12     4  uCallbackMessage (0 unless uFlags has NIF_MESSAGE)
//       16   256  tip, 128 UTF-16 characters (empty unless NIF_TIP)
//      272     8  dwState, dwStateMask
//      280   512  balloon text, 256 UTF-16 characters
//      792     4  balloon timeout / version
//      796   128  balloon title, 64 UTF-16 characters
//      924     4  balloon flags
//      928    16  guidItem
//      944    16  icon width, height, planes, bits per pixel (0 without NIF_ICON)
//      960        the icon's AND mask, then its colour bits, each as GetBitmapBits gives them:
//                 rows top-down, each padded to 16 bits.
//
// The same header serves the ANSI and Unicode calls and every NOTIFYICONDATA size: Wine
// converts the caller's record (for the smallest form, its 64-character ANSI tip) first.
// A monochrome icon has no colour bits; its mask is twice the icon's height (AND then XOR).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

inline constexpr std::size_t kWineNotifyHeaderSize = 960;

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
    std::optional<TrayIconImage> icon;  // present when the record carries icon bits
};

// Decodes one payload; on a malformed one returns nothing and says why in *error.
std::optional<NotifyRecord> DecodeNotifyRecord(std::uint32_t message, const void* data,
                                               std::size_t size, std::string* error = nullptr);

// Bytes that GetBitmapBits gives for a bitmap of this shape.
std::size_t BitmapBitsSize(std::uint32_t width, std::uint32_t height, std::uint32_t planes,
                           std::uint32_t bitsPerPixel);

}  // namespace quorvex::winebed

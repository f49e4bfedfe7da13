#include "notify_record.h"

#include <cstring>

namespace quorvex::winebed {
namespace {

std::uint32_t ReadU32(const std::uint8_t* bytes, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

std::wstring ReadText(const std::uint8_t* bytes, std::size_t offset, std::size_t maxChars) {
    std::wstring text;
    for (std::size_t i = 0; i < maxChars; ++i) {
        std::uint16_t c;
        std::memcpy(&c, bytes + offset + 2 * i, sizeof c);
        if (c == 0) break;
        text += static_cast<wchar_t>(c);
    }
    return text;
}

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

std::size_t BitmapBitsSize(std::uint32_t width, std::uint32_t height, std::uint32_t planes,
                           std::uint32_t bitsPerPixel) {
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16 * 2;
    return rowBytes * height * planes;
}

bool TrayIconImage::Transparent(std::uint32_t x, std::uint32_t y) const {
    const std::size_t rowBytes = BitmapBitsSize(width, 1, 1, 1);
    const std::size_t index = y * rowBytes + x / 8;
    if (x >= width || index >= mask.size()) return false;
    return (mask[index] >> (7 - x % 8)) & 1;
}

std::uint32_t TrayIconImage::Pixel(std::uint32_t x, std::uint32_t y) const {
    if (bitsPerPixel != 32 || x >= width || y >= height) return 0;
    const std::size_t index = (static_cast<std::size_t>(y) * width + x) * 4;
    if (index + 4 > colour.size()) return 0;
    return ReadU32(colour.data(), index);  // BGRA in memory is 0xAARRGGBB as a little-endian value
}

std::optional<NotifyRecord> DecodeNotifyRecord(std::uint32_t message, const void* data,
                                               std::size_t size, std::string* error) {
    if (!data || size < kWineNotifyHeaderSize) {
        Fail(error, "record of " + std::to_string(size) + " bytes, shorter than the " +
                        std::to_string(kWineNotifyHeaderSize) + "-byte header");
        return std::nullopt;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    NotifyRecord record;
    record.message = message;
    record.owner = ReadU32(bytes, 0);
    record.id = ReadU32(bytes, 4);
    record.flags = ReadU32(bytes, 8);
    record.callbackMessage = ReadU32(bytes, 12);
    record.tip = ReadText(bytes, 16, 128);
    record.state = ReadU32(bytes, 272);
    record.stateMask = ReadU32(bytes, 276);
    record.info = ReadText(bytes, 280, 256);
    record.timeoutOrVersion = ReadU32(bytes, 792);
    record.infoTitle = ReadText(bytes, 796, 64);
    record.infoFlags = ReadU32(bytes, 924);
    std::memcpy(record.guid, bytes + 928, sizeof record.guid);

    TrayIconImage icon;
    icon.width = ReadU32(bytes, 944);
    icon.height = ReadU32(bytes, 948);
    icon.planes = ReadU32(bytes, 952);
    icon.bitsPerPixel = ReadU32(bytes, 956);
    const std::size_t rest = size - kWineNotifyHeaderSize;
    if (icon.width == 0 && icon.height == 0) {
        if (rest != 0) {
            Fail(error, std::to_string(rest) + " bytes after a header without icon");
            return std::nullopt;
        }
        return record;
    }
    const bool monochrome = icon.bitsPerPixel == 1 && icon.planes == 1;
    const std::size_t maskBytes = BitmapBitsSize(icon.width, monochrome ? 2 * icon.height : icon.height, 1, 1);
    const std::size_t colourBytes =
        monochrome ? 0 : BitmapBitsSize(icon.width, icon.height, icon.planes, icon.bitsPerPixel);
    if (rest != maskBytes + colourBytes) {
        Fail(error, "icon " + std::to_string(icon.width) + "x" + std::to_string(icon.height) + "x" +
                        std::to_string(icon.bitsPerPixel) + " needs " +
                        std::to_string(maskBytes + colourBytes) + " bytes of bits, record has " +
                        std::to_string(rest));
        return std::nullopt;
    }
    const std::uint8_t* bits = bytes + kWineNotifyHeaderSize;
    icon.mask.assign(bits, bits + maskBytes);
    icon.colour.assign(bits + maskBytes, bits + maskBytes + colourBytes);
    record.icon = std::move(icon);
    return record;
}

}  // namespace quorvex::winebed

#include "notify_record.h"

#include <cstring>

namespace quorvex::winebed {
namespace {

constexpr std::size_t kNone = ~std::size_t{0};

// Where each field is in one layout (notify_record.h).
struct Offsets {
    std::size_t header, icon, tip, state, info, timeout, title, infoFlags, guid, balloonIcon;
};

constexpr Offsets kWine8{960, 944, 16, 272, 280, 792, 796, 924, 928, kNone};
constexpr Offsets kWine10{976, 16, 32, 288, 296, 808, 812, 940, 944, 960};

const Offsets& OffsetsOf(NotifyLayout layout) { return layout == NotifyLayout::Wine8 ? kWine8 : kWine10; }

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

// An icon's description and the size of its bits.
struct IconShape {
    TrayIconImage image;  // without bits yet
    std::size_t maskBytes = 0;
    std::size_t colourBytes = 0;

    bool Present() const { return maskBytes != 0; }
    std::size_t Bytes() const { return maskBytes + colourBytes; }
};

// Nothing when the description is no icon Wine would send (say, tip text read as one).
std::optional<IconShape> ReadShape(const std::uint8_t* bytes, std::size_t offset) {
    IconShape shape;
    TrayIconImage& image = shape.image;
    image.width = ReadU32(bytes, offset);
    image.height = ReadU32(bytes, offset + 4);
    image.planes = ReadU32(bytes, offset + 8);
    image.bitsPerPixel = ReadU32(bytes, offset + 12);
    if (image.width == 0 && image.height == 0 && image.planes == 0 && image.bitsPerPixel == 0) return shape;
    const std::uint32_t depth = image.bitsPerPixel;
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024 || image.planes != 1 ||
        (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32))
        return std::nullopt;
    const bool monochrome = depth == 1;
    shape.maskBytes = BitmapBitsSize(image.width, monochrome ? 2 * image.height : image.height, 1, 1);
    shape.colourBytes = monochrome ? 0 : BitmapBitsSize(image.width, image.height, image.planes, depth);
    return shape;
}

std::string Describe(const IconShape& shape) {
    const TrayIconImage& i = shape.image;
    return std::to_string(i.width) + "x" + std::to_string(i.height) + "x" + std::to_string(i.bitsPerPixel) + " (" +
           std::to_string(shape.Bytes()) + " bytes of bits)";
}

// How a record is read in one layout: its icons, or why it is not in that layout.
struct Fit {
    IconShape icon;
    IconShape balloonIcon;
    std::string mismatch;  // empty when every byte is accounted for
};

Fit FitLayout(const std::uint8_t* bytes, std::size_t size, const Offsets& at) {
    Fit fit;
    if (size < at.header) {
        fit.mismatch = "shorter than its " + std::to_string(at.header) + "-byte header";
        return fit;
    }
    const auto icon = ReadShape(bytes, at.icon);
    const auto balloon = at.balloonIcon == kNone ? std::optional<IconShape>{IconShape{}} : ReadShape(bytes, at.balloonIcon);
    if (!icon || !balloon) {
        fit.mismatch = "no icon description at offset " + std::to_string(!icon ? at.icon : at.balloonIcon);
        return fit;
    }
    fit.icon = *icon;
    fit.balloonIcon = *balloon;
    const std::size_t expected = at.header + fit.icon.Bytes() + fit.balloonIcon.Bytes();
    if (expected != size) {
        fit.mismatch = std::to_string(at.header) + "-byte header";
        if (fit.icon.Present()) fit.mismatch += ", icon " + Describe(fit.icon);
        if (fit.balloonIcon.Present()) fit.mismatch += ", balloon icon " + Describe(fit.balloonIcon);
        fit.mismatch += ": " + std::to_string(expected) + " bytes";
    }
    return fit;
}

std::optional<TrayIconImage> TakeBits(const IconShape& shape, const std::uint8_t*& bits) {
    if (!shape.Present()) return std::nullopt;
    TrayIconImage image = shape.image;
    image.mask.assign(bits, bits + shape.maskBytes);
    bits += shape.maskBytes;
    image.colour.assign(bits, bits + shape.colourBytes);
    bits += shape.colourBytes;
    return image;
}

}  // namespace

std::size_t NotifyHeaderSize(NotifyLayout layout) { return OffsetsOf(layout).header; }

const char* NotifyLayoutName(NotifyLayout layout) { return layout == NotifyLayout::Wine8 ? "Wine 8.0" : "Wine 10.0"; }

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
    if (!data) {
        if (error) *error = "no record";
        return std::nullopt;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const Fit wine8 = FitLayout(bytes, size, kWine8);
    const Fit wine10 = FitLayout(bytes, size, kWine10);
    if (wine8.mismatch.empty() == wine10.mismatch.empty()) {
        if (error) {
            *error = "record of " + std::to_string(size) + " bytes " +
                     (wine8.mismatch.empty() ? "fits both layouts"
                                             : "fits no layout: as Wine 8.0's " + wine8.mismatch + "; as Wine 10.0's " +
                                                   wine10.mismatch);
        }
        return std::nullopt;
    }
    NotifyRecord record;
    record.layout = wine8.mismatch.empty() ? NotifyLayout::Wine8 : NotifyLayout::Wine10;
    const Fit& fit = wine8.mismatch.empty() ? wine8 : wine10;
    const Offsets& at = OffsetsOf(record.layout);
    record.message = message;
    record.owner = ReadU32(bytes, 0);
    record.id = ReadU32(bytes, 4);
    record.flags = ReadU32(bytes, 8);
    record.callbackMessage = ReadU32(bytes, 12);
    record.tip = ReadText(bytes, at.tip, 128);
    record.state = ReadU32(bytes, at.state);
    record.stateMask = ReadU32(bytes, at.state + 4);
    record.info = ReadText(bytes, at.info, 256);
    record.timeoutOrVersion = ReadU32(bytes, at.timeout);
    record.infoTitle = ReadText(bytes, at.title, 64);
    record.infoFlags = ReadU32(bytes, at.infoFlags);
    std::memcpy(record.guid, bytes + at.guid, sizeof record.guid);
    const std::uint8_t* bits = bytes + at.header;
    record.icon = TakeBits(fit.icon, bits);
    record.balloonIcon = TakeBits(fit.balloonIcon, bits);
    return record;
}

}  // namespace quorvex::winebed

#include "icon_image.h"

#include <vector>

namespace quorvex::winebed {

bool ImageIsIcon(const TrayIconImage& image, HICON expected) {
    if (!expected) return false;
    ICONINFO info{};
    bool same = false;
    if (GetIconInfo(expected, &info)) {
        std::vector<std::uint8_t> colour(image.colour.size());
        const LONG copied = GetBitmapBits(info.hbmColor, static_cast<LONG>(colour.size()), colour.data());
        same = static_cast<std::size_t>(copied) == colour.size() && colour == image.colour;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    DestroyIcon(expected);
    return same;
}

bool ImageIsFile(const TrayIconImage& image, const std::filesystem::path& file) {
    const int size = static_cast<int>(image.width);
    return ImageIsIcon(image,
                       static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
}

}  // namespace quorvex::winebed

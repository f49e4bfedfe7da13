// The day icons as Windows loads them from their files, at every size a tray uses from 100 %
// to 300 % display scaling. Their images are PNG-compressed; each must decode at its own size,
// in the page's flat colours, and LoadImage must pick it rather than scale another size.
#include <windows.h>

#include <string>
#include <vector>

#include "check.h"
#include "process_environment.h"
#include "text_conversion.h"
#include "unique_handle.h"

namespace {

using namespace quorvex;

constexpr int kTraySizes[] = {16, 20, 24, 32, 40, 48};

// The colours the pages are drawn in (0xRRGGBB): edge, header, ring hole, paper, ink.
constexpr DWORD kPageColours[] = {0x4A4A52, 0xD6362E, 0x3A1210, 0xFFFFFF, 0x1C1C24};
constexpr DWORD kInk = 0x1C1C24;
constexpr DWORD kHeader = 0xD6362E;

using UniqueBitmap = win32::UniqueHandle<HBITMAP, &DeleteObject>;

struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() { ReleaseDC(nullptr, dc); }
};

// The icon's colour bits, top row first, as 0xAARRGGBB; empty unless they are size x size.
std::vector<DWORD> IconPixels(HICON icon, int size) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    const UniqueBitmap colour(info.hbmColor);
    const UniqueBitmap mask(info.hbmMask);
    BITMAP bitmap{};
    if (!colour || !GetObjectW(colour.Get(), sizeof bitmap, &bitmap) || bitmap.bmWidth != size ||
        bitmap.bmHeight != size)
        return {};
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<std::size_t>(size) * size);
    const ScreenDc screen;
    if (GetDIBits(screen.dc, colour.Get(), 0, size, pixels.data(), &format, DIB_RGB_COLORS) != size) return {};
    return pixels;
}

std::vector<BYTE> FileBytes(const std::wstring& path) {
    const win32::UniqueKernelHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<BYTE> bytes(64 * 1024);
    DWORD read = 0;
    if (file.Get() == INVALID_HANDLE_VALUE ||
        !ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        read = 0;
    bytes.resize(read);
    return bytes;
}

// The image the icon file holds for one size, decoded at its own size; null when there is none.
HICON StoredImage(std::vector<BYTE>& file, int size) {
    if (file.size() < 6) return nullptr;
    const int count = file[4] | file[5] << 8;
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= static_cast<int>(file.size()); ++i) {
        const BYTE* entry = file.data() + 6 + 16 * i;
        DWORD bytes = 0;
        DWORD offset = 0;
        memcpy(&bytes, entry + 8, sizeof bytes);
        memcpy(&offset, entry + 12, sizeof offset);
        if (entry[0] != size || offset > file.size() || bytes > file.size() - offset) continue;
        return CreateIconFromResourceEx(file.data() + offset, bytes, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
    }
    return nullptr;
}

// What is wrong with a loaded page, or nothing.
std::string PageFault(const std::vector<DWORD>& pixels, int size) {
    if (pixels.empty()) return "no colour bits of the requested size";
    bool ink = false;
    bool header = false;
    for (const DWORD pixel : pixels) {
        const DWORD alpha = pixel >> 24;
        const DWORD colour = pixel & 0xFFFFFF;
        if (alpha == 0) continue;
        bool known = false;
        for (const DWORD page : kPageColours) known |= colour == page;
        if (alpha != 0xFF || !known) return "a blended pixel: " + std::to_string(pixel);
        ink |= colour == kInk;
        header |= colour == kHeader;
    }
    if (!ink || !header) return "no digits or no header";
    const int last = size - 1;
    for (const int at : {0, last, last * size, last * size + last})
        if ((pixels[at] >> 24) != 0) return "a corner is not see-through";
    return {};
}

QVX_TEST(day_icons_load_sharp_at_every_tray_size) {
    const std::wstring icons = win32::ExecutableFolder() + L"\\icons\\quorvex";
    for (int day = 1; day <= 31; ++day) {
        const std::wstring path = icons + std::to_wstring(day) + L".ico";
        std::vector<BYTE> file = FileBytes(path);
        for (const int size : kTraySizes) {
            const win32::UniqueIcon stored(StoredImage(file, size));
            const win32::UniqueIcon loaded(
                static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
            std::string fault;
            if (!stored || !loaded) {
                fault = stored ? "LoadImage failed" : "no image of this size decodes";
            } else {
                const std::vector<DWORD> pixels = IconPixels(stored.Get(), size);
                fault = PageFault(pixels, size);
                if (fault.empty() && IconPixels(loaded.Get(), size) != pixels) fault = "LoadImage gave another picture";
            }
            const std::string where = "day " + std::to_string(day) + " at " + std::to_string(size) + " px: ";
            CHECK_EQ(where + fault, where);
        }
    }
}

}  // namespace

// Whether the tray shows a given icon: its colour bits as the shell received them, compared with
// the icon loaded at the tray's size.
#pragma once

#include "notify_record.h"

#include <windows.h>

#include <filesystem>

namespace quorvex::winebed {

// Compares the colour bits and destroys `expected`; false when it is null.
bool ImageIsIcon(const TrayIconImage& image, HICON expected);
// The icon file loaded at the image's size.
bool ImageIsFile(const TrayIconImage& image, const std::filesystem::path& file);

}  // namespace quorvex::winebed

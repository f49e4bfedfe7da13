// Pictures backed by icon handles that the program loaded.
#pragma once

#include <windows.h>

#include <string_view>

#include "picture.h"

namespace quorvex::win32 {

// None when the file cannot be loaded as an icon. Takes the image that fits the small-icon
// size, so the notification icon stays sharp at any display scaling.
Picture LoadIconPicture(std::u16string_view path);

// A built-in icon at the small-icon size. Never none: should even that fail (the process out of
// GDI handles), a blank picture keeps the notification icon in place rather than remove it.
Picture LoadIconResourcePicture(HINSTANCE instance, int resourceId);

}  // namespace quorvex::win32

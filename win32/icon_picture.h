// Pictures backed by icon handles that the program loaded.
#pragma once

#include <windows.h>

#include <string_view>

#include "picture.h"

namespace quorvex::win32 {

// None when the file cannot be loaded as an icon. Takes the image that fits the small-icon
// size, so the notification icon stays sharp at any display scaling.
Picture LoadIconPicture(std::u16string_view path);

Picture LoadIconResourcePicture(HINSTANCE instance, int resourceId);

}  // namespace quorvex::win32

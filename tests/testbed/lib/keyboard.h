// The keyboard as a user works it, through SendInput: what GetAsyncKeyState and the focused
// window of any process in the prefix see.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvex::winebed {

bool KeyDown(WORD virtualKey);
bool KeyUp(WORD virtualKey);
// Down and up.
bool TapKey(WORD virtualKey);

// Presses the keys in order, holds them, releases them in reverse order. A program polling
// every 110 ms needs a hold of at least 300 ms to see them.
bool PressCombo(const std::vector<WORD>& keys, std::chrono::milliseconds hold);

// A key pressed and released in one window's queue, as PostMessage gives it (no SendInput, so
// the foreground does not matter). True when the key-down was posted: a menu or a dialog that
// ends on the key-down destroys its window at once, and then the key-up has nowhere to go.
bool PostKeyPress(HWND window, WORD virtualKey);

// "ctrl+shift+c", "win+c", "escape", "down", "enter", "f5": the virtual keys, or nothing for an
// unknown name.
std::optional<std::vector<WORD>> ParseCombo(std::string_view text);

}  // namespace quorvex::winebed

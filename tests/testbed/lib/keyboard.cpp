#include "keyboard.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace quorvex::winebed {
namespace {

bool IsExtended(WORD key) {
    switch (key) {
        case VK_LWIN: case VK_RWIN: case VK_APPS:
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
        case VK_INSERT: case VK_DELETE: case VK_RCONTROL: case VK_RMENU:
            return true;
        default:
            return false;
    }
}

bool Send(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtended(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return SendInput(1, &input, sizeof input) == 1;
}

std::optional<WORD> ParseKey(const std::string& name) {
    static const struct {
        const char* name;
        WORD key;
    } names[] = {
        {"ctrl", VK_CONTROL}, {"control", VK_CONTROL}, {"shift", VK_SHIFT}, {"alt", VK_MENU},
        {"win", VK_LWIN}, {"lwin", VK_LWIN}, {"rwin", VK_RWIN}, {"escape", VK_ESCAPE},
        {"esc", VK_ESCAPE}, {"enter", VK_RETURN}, {"return", VK_RETURN}, {"space", VK_SPACE},
        {"tab", VK_TAB}, {"down", VK_DOWN}, {"up", VK_UP}, {"left", VK_LEFT}, {"right", VK_RIGHT},
        {"home", VK_HOME}, {"end", VK_END}, {"apps", VK_APPS}, {"lctrl", VK_LCONTROL},
        {"rctrl", VK_RCONTROL}, {"lshift", VK_LSHIFT}, {"rshift", VK_RSHIFT},
    };
    for (const auto& entry : names)
        if (name == entry.name) return entry.key;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
    if (name.size() >= 2 && name[0] == 'f') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 24) return static_cast<WORD>(VK_F1 + n - 1);
    }
    return std::nullopt;
}

}  // namespace

bool KeyDown(WORD virtualKey) { return Send(virtualKey, false); }
bool KeyUp(WORD virtualKey) { return Send(virtualKey, true); }
bool TapKey(WORD virtualKey) { return KeyDown(virtualKey) && KeyUp(virtualKey); }

bool PostKeyPress(HWND window, WORD virtualKey) {
    const LPARAM down = 1 | (static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16);
    if (!PostMessageW(window, WM_KEYDOWN, virtualKey, down)) return false;
    PostMessageW(window, WM_KEYUP, virtualKey, down | static_cast<LPARAM>(0xC0000000u));
    return true;
}

bool PressCombo(const std::vector<WORD>& keys, std::chrono::milliseconds hold) {
    bool ok = true;
    for (WORD key : keys) ok = KeyDown(key) && ok;
    Sleep(static_cast<DWORD>(hold.count()));  // the hold is the action itself, not a wait for a result
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) ok = KeyUp(*key) && ok;
    return ok;
}

std::optional<std::vector<WORD>> ParseCombo(std::string_view text) {
    std::vector<WORD> keys;
    std::string name;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '+') {
            const auto key = ParseKey(name);
            if (!key) return std::nullopt;
            keys.push_back(*key);
            name.clear();
        } else {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        }
    }
    return keys;
}

}  // namespace quorvex::winebed

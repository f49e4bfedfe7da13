// Keys through SendInput, and a foreground window of the test's choosing.
#include "check.h"
#include "foreground_window.h"
#include "keyboard.h"
#include "wait_until.h"

using namespace quorvex::winebed;

namespace {

bool IsDown(WORD key) {
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

}  // namespace

QVX_TEST(parse_combo_names_keys) {
    const struct {
        const char* text;
        std::optional<std::vector<WORD>> keys;
    } cases[] = {
        {"ctrl+shift+c", std::vector<WORD>{VK_CONTROL, VK_SHIFT, 'C'}},
        {"Win+C", std::vector<WORD>{VK_LWIN, 'C'}},
        {"escape", std::vector<WORD>{VK_ESCAPE}},
        {"down", std::vector<WORD>{VK_DOWN}},
        {"f5", std::vector<WORD>{VK_F5}},
        {"ctrl+", std::nullopt},
        {"hyper+c", std::nullopt},
    };
    for (const auto& c : cases) {
        Note(c.text);
        CHECK(ParseCombo(c.text) == c.keys);
    }
}

QVX_TEST(sent_keys_show_in_the_async_key_state) {
    const std::vector<WORD> combo = {VK_CONTROL, VK_SHIFT, 'C'};
    for (WORD key : combo) REQUIRE(KeyDown(key));
    for (WORD key : combo) CHECK(WaitUntil([&] { return IsDown(key); }));
    for (WORD key : combo) REQUIRE(KeyUp(key));
    for (WORD key : combo) CHECK(WaitUntil([&] { return !IsDown(key); }));
}

QVX_TEST(foreground_window_becomes_the_foreground) {
    FrontWindow front(L"Testbed Foreground");
    REQUIRE(front.BringToFront());
    CHECK(WaitUntil([] { return ForegroundTitle() == L"Testbed Foreground"; }));
    FrontWindow other(L"Another Window");
    REQUIRE(other.BringToFront());
    CHECK(WaitUntil([] { return ForegroundTitle() == L"Another Window"; }));
}

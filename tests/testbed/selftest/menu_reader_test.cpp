// Reading a popup menu through the hook DLL, and choosing or dismissing it by keys.
#include "check.h"
#include "menu_reader.h"

#include <future>
#include <thread>

using namespace quorvex::winebed;

namespace {

enum : UINT { kShow = 10, kOptions = 11, kDisabled = 12, kClose = 13 };

// The owner checks Options while the menu opens, as a program that shows a state would.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITMENUPOPUP) CheckMenuItem(reinterpret_cast<HMENU>(wParam), kOptions, MF_CHECKED);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Opens the menu from its own thread as a tray program does; returns the command chosen.
UINT ShowMenu() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvxSelftestMenuOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, wc.lpszClassName, L"menu owner", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kShow, L"&Show Calendar\tCtrl+Shift+C");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kOptions, L"&Options...");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, kDisabled, L"Disabled");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kClose, L"&Close");
    SetForegroundWindow(owner);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, owner, nullptr));
    DestroyMenu(menu);
    DestroyWindow(owner);
    return chosen;
}

}  // namespace

QVX_TEST(popup_menu_is_read_then_chosen_or_dismissed) {
    MenuReader reader;
    const struct {
        const char* name;
        const wchar_t* choose;  // null: dismiss
        UINT expected;
    } cases[] = {
        {"choose the last item, past separators and a disabled item", L"&Close", kClose},
        {"choose the first item", L"&Show Calendar\tCtrl+Shift+C", kShow},
        {"dismiss", nullptr, 0},
    };
    for (const auto& c : cases) {
        Note(c.name);
        const std::size_t before = reader.MenuCount();
        std::packaged_task<UINT()> open(ShowMenu);
        auto chosen = open.get_future();
        std::thread thread(std::move(open));

        const auto menu = reader.WaitForMenu(before);
        const bool open_ = WaitForOpenMenu();
        CHECK(open_);
        if (CHECK(menu.has_value())) {
            CHECK_EQ(menu->pid, GetCurrentProcessId());
            REQUIRE_EQ(menu->items.size(), std::size_t{6});
            CHECK_EQ(menu->items[0].id, UINT{kShow});
            CHECK_EQ(menu->items[0].text, std::wstring(L"&Show Calendar\tCtrl+Shift+C"));
            CHECK(menu->items[1].IsSeparator());
            CHECK(menu->items[2].IsChecked());  // as the owner left it
            CHECK(menu->items[3].IsDisabled());
            CHECK(!menu->items[5].IsDisabled() && !menu->items[5].IsChecked());
            if (c.choose) {
                const auto index = menu->IndexOf(c.choose);
                REQUIRE(index.has_value());
                CHECK(ChooseMenuItem(*menu, *index));
            } else {
                CHECK(DismissMenu());
            }
        }
        const bool closed = chosen.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        CHECK(closed);
        if (!closed) {
            // Leave no menu behind for the next case.
            if (HWND window = FindOpenMenu()) PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        thread.join();
        if (closed) CHECK_EQ(chosen.get(), c.expected);
        CHECK(WaitForNoOpenMenu());
    }
}

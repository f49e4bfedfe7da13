// The program's Win32 layer, exercised for real under Wine.
#include <windows.h>

#include <cstring>
#include <string>

#include <quorvex.h>

#include "check.h"
#include "program_windows.h"
#include "foreground_title.h"
#include "foreground_window.h"
#include "form_quorv_caller.h"
#include "icon_picture.h"
#include "listener.h"
#include "form_window.h"
#include "registry_settings.h"
#include "settings_store.h"
#include "text_conversion.h"
#include "tray_window.h"

namespace {

using namespace quorvex;

constexpr wchar_t kApp[] = L"QuorvexLayerTest";
constexpr wchar_t kSection[] = L"Section";

HKEY OpenTestSection() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\QuorvexLayerTest\\Section", 0,
                    nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    return key;
}

QVX_TEST(settings_store_reads_strings_dwords_and_refuses_other_types) {
    CHECK(win32::ReadStoredText(kApp, kSection, L"Missing").state == SettingText::State::Missing);
    CHECK(win32::WriteStoredText(kApp, kSection, L"Text", L" True "));
    const SettingText text = win32::ReadStoredText(kApp, kSection, L"Text");
    CHECK(text.state == SettingText::State::Text);
    CHECK(text.text == u" True ");

    HKEY key = OpenTestSection();
    REQUIRE(key != nullptr);
    const DWORD number = 4294967295u;
    RegSetValueExW(key, L"Dword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    const BYTE binary[] = {1, 0, 0, 0};
    RegSetValueExW(key, L"Binary", 0, REG_BINARY, binary, sizeof binary);
    const std::wstring longText(5000, L'1');
    RegSetValueExW(key, L"Long", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()),
                   static_cast<DWORD>((longText.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    const SettingText dword = win32::ReadStoredText(kApp, kSection, L"Dword");
    CHECK(dword.state == SettingText::State::Text);
    CHECK(dword.text == u"4294967295");
    CHECK(win32::ReadStoredText(kApp, kSection, L"Binary").state == SettingText::State::Unconvertible);
    CHECK(win32::ReadStoredText(kApp, kSection, L"Long").state == SettingText::State::Unconvertible);

    CHECK(win32::DeleteStoredText(kApp, kSection, L"Text"));
    CHECK(win32::ReadStoredText(kApp, kSection, L"Text").state == SettingText::State::Missing);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\QuorvexLayerTest");
}

QVX_TEST(registry_settings_read_the_calendar_applications_section) {
    CHECK(win32::WriteStoredText(L"Quorvex", L"FormCalOptions", L"OptionWindowsC", L"True"));
    win32::RegistrySettings settings;
    const SettingText value = settings.ReadSetting(u"OptionWindowsC");
    CHECK(value.state == SettingText::State::Text);
    CHECK(value.text == u"True");
    CHECK(win32::DeleteStoredText(L"Quorvex", L"FormCalOptions", L"OptionWindowsC"));
    CHECK(settings.ReadSetting(u"OptionWindowsC").state == SettingText::State::Missing);
}

using Windows = win32_tests::ProgramWindows;

QVX_TEST(main_window_is_a_hidden_disabled_tool_window_titled_FormQuorvCaller) {
    Windows w;
    win32::FormWindow& main = w.main;
    const HWND window = main.Handle();
    REQUIRE(window != nullptr);
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    CHECK_EQ(std::string(title), std::string("FormQuorvCaller"));
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    CHECK(!IsWindowVisible(window));
    CHECK(!IsWindowEnabled(window));
    CHECK((exStyle & WS_EX_TOOLWINDOW) != 0);
    CHECK((exStyle & WS_EX_APPWINDOW) == 0);
    CHECK((style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CAPTION)) == 0);
    CHECK(GetParent(window) == nullptr);
}

QVX_TEST(running_copy_mark_is_claimed_once_and_freed_with_its_owner) {
    {
        Windows first;
        CHECK(!first.main.AnotherCopyRunning());
        Windows second;
        CHECK(second.main.AnotherCopyRunning());
    }
    Windows later;
    CHECK(!later.main.AnotherCopyRunning());
}

QVX_TEST(close_request_search_skips_the_own_window) {
    Windows own;
    CHECK_EQ(own.main.FindOtherWindow("FormQuorvCaller"), std::uintptr_t{0});
    Windows other;
    CHECK_EQ(own.main.FindOtherWindow("FormQuorvCaller"), reinterpret_cast<std::uintptr_t>(other.main.Handle()));
    CHECK_EQ(other.main.FindOtherWindow("FormQuorvCaller"), reinterpret_cast<std::uintptr_t>(own.main.Handle()));
}

QVX_TEST(executable_folder_has_no_trailing_backslash) {
    Windows w;
    win32::FormWindow& main = w.main;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring expected(path);
    expected.resize(expected.find_last_of(L'\\'));
    CHECK(main.ExecutableFolder() == win32::FromWide(expected));
}

// The width of a picture's icon as GetIconInfo gives it; 0 when it cannot be read.
int IconWidth(const Picture& picture) {
    ICONINFO info{};
    if (!GetIconInfo(reinterpret_cast<HICON>(picture->Handle()), &info)) return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

QVX_TEST(pictures_load_from_icon_files_at_the_small_icon_size) {
    Windows w;
    win32::FormWindow& main = w.main;
    const std::u16string icons = main.ExecutableFolder() + u"\\icons\\quorvex";
    const Picture day = win32::LoadIconPicture(icons + u"8.ico");
    REQUIRE(day != nullptr);
    CHECK_EQ(IconWidth(day), GetSystemMetrics(SM_CXSMICON));

    CHECK(win32::LoadIconPicture(icons + u"32.ico") == nullptr);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    CHECK(win32::LoadIconPicture(win32::FromWide(self)) == nullptr);  // not a picture
}

QVX_TEST(the_program_icon_is_the_built_in_one_at_the_small_icon_size_and_never_none) {
    Windows w;
    const Picture own = w.main.ProgramIcon();
    REQUIRE(own != nullptr);
    CHECK_EQ(IconWidth(own), GetSystemMetrics(SM_CXSMICON));

    // An icon the executable lacks stands for a load that fails: a blank picture, not none.
    const Picture missing = win32::LoadIconResourcePicture(GetModuleHandleW(nullptr), 999);
    REQUIRE(missing != nullptr);
    CHECK_EQ(missing->Handle(), std::uintptr_t{0});
}

bool IconAlive(std::uintptr_t handle) {
    ICONINFO info{};
    if (!GetIconInfo(reinterpret_cast<HICON>(handle), &info)) return false;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

QVX_TEST(a_picture_frees_its_icon_when_the_last_holder_lets_go) {
    Windows w;
    win32::FormWindow& main = w.main;
    Picture first = win32::LoadIconPicture(main.ExecutableFolder() + u"\\icons\\quorvex17.ico");
    REQUIRE(first != nullptr);
    const std::uintptr_t handle = first->Handle();
    Picture second = first;
    first.reset();
    CHECK(IconAlive(handle));
    second.reset();
    CHECK(!IconAlive(handle));
}

QVX_TEST(tray_menu_has_four_plain_items_and_takes_the_shortcut_caption) {
    Windows w;
    win32::FormWindow& main = w.main;
    win32::TrayWindow& tray = w.trayWindow;
    REQUIRE(tray.Handle() != nullptr);
    CHECK(GetParent(tray.Handle()) == main.Handle());
    tray.SetMenuCaption(MenuItem::ShowCal, u"Show Calendar\tWindows Key-C");
    const HMENU menu = tray.Menu();
    REQUIRE_EQ(GetMenuItemCount(menu), 4);
    const wchar_t* const captions[] = {L"Show Calendar\tWindows Key-C", L"Options...", L"About Quorvex",
                                       L"Close Quorvex"};
    for (UINT i = 0; i < 4; ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
        CHECK_EQ(std::wstring(text), std::wstring(captions[i]));
        const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        CHECK((state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP)) == 0);
    }
    CHECK_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(-1));
}

// Refuses, on this thread, the creation of windows of one class.
class RefusedWindowClass {
public:
    explicit RefusedWindowClass(const wchar_t* name) {
        refused_ = name;
        hook_ = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
    }
    ~RefusedWindowClass() {
        UnhookWindowsHookEx(hook_);
        // A main window that did get made posted its quit message when it went.
        MSG message;
        PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    bool Installed() const { return hook_ != nullptr; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            wchar_t name[64] = {};
            GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
            if (std::wstring(name) == refused_) return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline std::wstring refused_;
    HHOOK hook_ = nullptr;
};

QVX_TEST(a_listener_whose_windows_cannot_be_made_ends_at_once_and_leaves_no_mark) {
    for (const wchar_t* refused : {L"QuorvexFormQuorvCaller", L"QuorvexTrayControl"}) {
        {
            RefusedWindowClass refusal(refused);
            REQUIRE(refusal.Installed());
            win32::Listener listener(GetModuleHandleW(nullptr));
            CHECK_EQ(listener.Run(), win32::kExitNoWindow);
        }
        Windows next;
        CHECK(!next.main.AnotherCopyRunning());
    }
}

QVX_TEST(foreground_title_is_empty_without_a_foreground_window_and_read_as_ansi) {
    win32::ForegroundTitle title;
    {
        winebed::FrontWindow front(L"Book1 - Microsoft Excel \u00e9");
        REQUIRE(front.BringToFront());
        CHECK(title.ForegroundWindowTitle() == u"Book1 - Microsoft Excel \u00e9");
    }
    if (GetForegroundWindow() == nullptr) CHECK(title.ForegroundWindowTitle().empty());
}

QVX_TEST(plain_identifiers_match_the_interface_definition) {
    // calendar_ids.h serves code without COM headers; the IDL generates the ones COM uses.
    static_assert(sizeof(Guid) == sizeof(GUID));
    CHECK(std::memcmp(&kCalendarClsid, &CLSID_Quorvex, sizeof(GUID)) == 0);
    CHECK(std::memcmp(&kCalendarIid, &IID_IQuorvexCalendar, sizeof(GUID)) == 0);
    CHECK(std::memcmp(&kAboutBoxIid, &IID_IQuorvexAboutBox, sizeof(GUID)) == 0);
    CHECK(std::memcmp(&kTypeLibId, &LIBID_QuorvexV3, sizeof(GUID)) == 0);
    CLSID fromProgId{};
    // Registered by the test bed's set-up.
    if (SUCCEEDED(CLSIDFromProgID(win32::AsWide(kCalendarProgId), &fromProgId)))
        CHECK(std::memcmp(&fromProgId, &CLSID_Quorvex, sizeof(GUID)) == 0);
}

QVX_TEST(ansi_text_round_trips_in_the_system_code_page) {
    CHECK(win32::ToAnsi(u"Quorvex (Ctrl-Shift-C)") == "Quorvex (Ctrl-Shift-C)");
    CHECK(win32::FromAnsi(win32::ToAnsi(u"caf\u00e9")) == u"caf\u00e9");
    CHECK(win32::ToAnsi(u"").empty());
}

}  // namespace

int main(int argc, char** argv) { return quorvex::winebed::RunTests(argc, argv); }

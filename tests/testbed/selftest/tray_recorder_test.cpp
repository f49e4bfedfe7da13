// The tray recorder against records this process sends itself with Shell_NotifyIcon.
#include "check.h"
#include "tray_recorder.h"

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <type_traits>

using namespace quorvex::winebed;

namespace {

constexpr UINT kCallback = WM_APP + 7;
constexpr char kTip[] = "Quorvex Quick Launch and hotkey listener (Ctrl-Shift-C)";

// 16x16: opaque red left half, transparent right half.
HICON MakeColourIcon() {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = 16;
    header.bV5Height = -16;  // top-down
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = x < 8 ? 0xFFFF0000 : 0x00000000;
    BYTE maskBits[16 * 2];
    for (int y = 0; y < 16; ++y) {
        maskBits[2 * y] = 0x00;
        maskBits[2 * y + 1] = 0xFF;
    }
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, maskBits);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

// 16x16 monochrome: AND mask transparent in the top half only, XOR bits all set.
HICON MakeMonochromeIcon() {
    BYTE andBits[16 * 2];
    BYTE xorBits[16 * 2];
    for (int y = 0; y < 16; ++y) {
        andBits[2 * y] = andBits[2 * y + 1] = y < 8 ? 0xFF : 0x00;
        xorBits[2 * y] = xorBits[2 * y + 1] = 0xFF;
    }
    return CreateIcon(GetModuleHandleW(nullptr), 16, 16, 1, 1, andBits, xorBits);
}

struct OwnerWindow {
    HWND window = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ~OwnerWindow() { DestroyWindow(window); }
    std::uint32_t Handle32() const { return static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(window)); }
};

template <class Record>
Record MakeRecord(DWORD size, HWND owner, UINT id, UINT flags, HICON icon) {
    Record data{};
    data.cbSize = size;
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = flags;
    data.uCallbackMessage = kCallback;
    data.hIcon = icon;
    for (std::size_t i = 0; i < sizeof kTip; ++i) data.szTip[i] = static_cast<std::remove_reference_t<decltype(data.szTip[0])>>(kTip[i]);
    return data;
}

// The layout of the Wine under test: the test bed knows those of Wine 8.0 and 10.0 (Wine 9's
// development releases changed it), and any other Wine fails the tests that ask.
std::optional<NotifyLayout> RunningWineLayout() {
    using GetVersion = const char*(__cdecl*)();
    const FARPROC proc = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
    if (!proc) return std::nullopt;
    const char* version = reinterpret_cast<GetVersion>(reinterpret_cast<void*>(proc))();
    Note(std::string("Wine ") + version);
    switch (std::atoi(version)) {
        case 8: return NotifyLayout::Wine8;
        case 10: return NotifyLayout::Wine10;
        default: return std::nullopt;
    }
}

// The smallest ANSI form, as a program written for the first shell sends it.
BOOL SendSmallestAnsi(DWORD message, HWND owner, UINT id, UINT flags, HICON icon = nullptr) {
    auto data = MakeRecord<NOTIFYICONDATAA>(NOTIFYICONDATAA_V1_SIZE, owner, id, flags, icon);
    return Shell_NotifyIconA(message, &data);
}

}  // namespace

QVX_TEST(tray_record_decodes_alike_from_every_record_form) {
    const struct {
        const char* name;
        std::function<BOOL(HWND, HICON)> add;
    } forms[] = {
        {"smallest ANSI", [](HWND owner, HICON icon) {
             return SendSmallestAnsi(NIM_ADD, owner, 3, NIF_MESSAGE | NIF_ICON | NIF_TIP, icon);
         }},
        {"full ANSI", [](HWND owner, HICON icon) {
             auto data = MakeRecord<NOTIFYICONDATAA>(sizeof(NOTIFYICONDATAA), owner, 3, NIF_MESSAGE | NIF_ICON | NIF_TIP, icon);
             return Shell_NotifyIconA(NIM_ADD, &data);
         }},
        {"smallest Unicode", [](HWND owner, HICON icon) {
             auto data = MakeRecord<NOTIFYICONDATAW>(NOTIFYICONDATAW_V1_SIZE, owner, 3, NIF_MESSAGE | NIF_ICON | NIF_TIP, icon);
             return Shell_NotifyIconW(NIM_ADD, &data);
         }},
        {"full Unicode", [](HWND owner, HICON icon) {
             auto data = MakeRecord<NOTIFYICONDATAW>(sizeof(NOTIFYICONDATAW), owner, 3, NIF_MESSAGE | NIF_ICON | NIF_TIP, icon);
             return Shell_NotifyIconW(NIM_ADD, &data);
         }},
    };
    Note("NOTIFYICONDATAA_V1_SIZE is " + std::to_string(NOTIFYICONDATAA_V1_SIZE));
    const auto layout = RunningWineLayout();
    REQUIRE(layout.has_value());
    HICON icon = MakeColourIcon();
    for (const auto& form : forms) {
        Note(form.name);
        TrayRecorder recorder;
        REQUIRE(recorder.IsFirstTrayWindow());
        OwnerWindow owner;
        CHECK(form.add(owner.window, icon));

        const auto events = recorder.Events();
        REQUIRE_EQ(events.size(), std::size_t{1});
        const auto& event = events[0];
        CHECK_EQ(event.decodeError, std::string());
        CHECK_EQ(event.rawSize, NotifyHeaderSize(*layout) + 32 + 16 * 16 * 4);
        CHECK_EQ(event.record.layout, *layout);
        CHECK(event.reply);
        CHECK_EQ(event.sender, owner.window);
        const auto& record = event.record;
        CHECK_EQ(record.message, std::uint32_t{NIM_ADD});
        CHECK_EQ(record.owner, owner.Handle32());
        CHECK_EQ(record.id, 3u);
        CHECK_EQ(record.flags, std::uint32_t{NIF_MESSAGE | NIF_ICON | NIF_TIP});
        CHECK_EQ(record.callbackMessage, kCallback);
        CHECK_EQ(record.tip, std::wstring(L"Quorvex Quick Launch and hotkey listener (Ctrl-Shift-C)"));
        REQUIRE(record.icon.has_value());
        const auto& image = *record.icon;
        CHECK_EQ(image.width, 16u);
        CHECK_EQ(image.height, 16u);
        CHECK_EQ(image.bitsPerPixel, 32u);
        CHECK_EQ(image.Pixel(0, 0), 0xFFFF0000u);
        CHECK_EQ(image.Pixel(15, 15), 0u);
        CHECK(!image.Transparent(7, 3));
        CHECK(image.Transparent(8, 3));
    }
    DestroyIcon(icon);
}

QVX_TEST(monochrome_icon_decodes_with_its_double_height_mask) {
    TrayRecorder recorder;
    OwnerWindow owner;
    HICON icon = MakeMonochromeIcon();
    REQUIRE(icon != nullptr);
    CHECK(SendSmallestAnsi(NIM_ADD, owner.window, 1, NIF_ICON, icon));
    DestroyIcon(icon);
    const auto events = recorder.Events();
    REQUIRE_EQ(events.size(), std::size_t{1});
    CHECK_EQ(events[0].decodeError, std::string());
    REQUIRE(events[0].record.icon.has_value());
    const auto& image = *events[0].record.icon;
    CHECK_EQ(image.bitsPerPixel, 1u);
    CHECK_EQ(image.height, 16u);
    CHECK_EQ(image.mask.size(), std::size_t{64});
    CHECK(image.colour.empty());
    CHECK(image.Transparent(0, 0));
    CHECK(!image.Transparent(0, 8));
}

QVX_TEST(tray_recorder_answers_like_the_shell) {
    TrayRecorder recorder;
    OwnerWindow owner;
    HICON icon = MakeColourIcon();
    const UINT all = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    const struct {
        const char* name;
        std::function<void()> before;
        DWORD message;
        UINT id;
        UINT flags;
        BOOL expected;
        std::size_t iconsAfter;
    } steps[] = {
        {"modify before any add", {}, NIM_MODIFY, 1, NIF_TIP, FALSE, 0},
        {"add", {}, NIM_ADD, 1, all, TRUE, 1},
        {"add again", {}, NIM_ADD, 1, all, FALSE, 1},
        {"modify the tip only", {}, NIM_MODIFY, 1, NIF_TIP, TRUE, 1},
        {"delete", {}, NIM_DELETE, 1, 0, TRUE, 0},
        {"delete again", {}, NIM_DELETE, 1, 0, FALSE, 0},
        {"add refused once", [&] { recorder.RefuseNextAdds(1); }, NIM_ADD, 2, all, FALSE, 0},
        {"add after the refusal", {}, NIM_ADD, 2, all, TRUE, 1},
        {"add while refusing", [&] { recorder.RefuseAdds(true); }, NIM_ADD, 4, all, FALSE, 1},
        {"add once accepting again", [&] { recorder.RefuseAdds(false); }, NIM_ADD, 4, all, TRUE, 2},
    };
    for (const auto& step : steps) {
        Note(step.name);
        if (step.before) step.before();
        CHECK_EQ(SendSmallestAnsi(step.message, owner.window, step.id, step.flags, icon), step.expected);
        CHECK_EQ(recorder.Icons().size(), step.iconsAfter);
        if (step.message == NIM_MODIFY && step.expected) {
            // A modify without NIF_MESSAGE carries callback 0; the icon keeps the one from its add.
            CHECK_EQ(recorder.Events().back().record.callbackMessage, 0u);
            const auto shown = recorder.FindIcon(owner.Handle32(), step.id);
            REQUIRE(shown.has_value());
            CHECK_EQ(shown->callbackMessage, kCallback);
            CHECK_EQ(shown->OwnerWindow(), owner.window);
        }
    }
    CHECK_EQ(recorder.EventCount(), std::size(steps));
    DestroyIcon(icon);
}

namespace {

UINT taskbarCreated = 0;
int taskbarCreatedSeen = 0;

LRESULT CALLBACK CountTaskbarCreated(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == taskbarCreated) ++taskbarCreatedSeen;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

QVX_TEST(restarted_shell_forgets_icons_and_announces_itself) {
    taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountTaskbarCreated;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvxSelftestTrayOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    REQUIRE(owner != nullptr);

    TrayRecorder recorder;
    CHECK(SendSmallestAnsi(NIM_ADD, owner, 1, NIF_MESSAGE, nullptr));
    CHECK_EQ(recorder.Icons().size(), std::size_t{1});
    recorder.RestartShell();
    CHECK(recorder.Icons().empty());
    CHECK(WaitUntil([&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return taskbarCreatedSeen == 1;
    }));
    // The program adds its icon again, as it must.
    CHECK(SendSmallestAnsi(NIM_ADD, owner, 1, NIF_MESSAGE, nullptr));
    DestroyWindow(owner);
}


namespace {

// Every field of the record set, the balloon with an icon of its own (monochrome, so that its
// bits differ in size from the main icon's), through the full Unicode form.
constexpr wchar_t kFullTip[] = L"Every field: tip";
constexpr wchar_t kFullInfo[] = L"Every field: balloon text";
constexpr wchar_t kFullTitle[] = L"Every field: title";
constexpr UINT kFullFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_STATE | NIF_INFO | NIF_GUID;
constexpr GUID kFullGuid{0x4c9a2f61, 0x0b3e, 0x4d7a, {0x9e, 0x15, 0x2a, 0x6c, 0x83, 0x40, 0xd1, 0x77}};

BOOL SendFullRecord(HWND owner, HICON icon, HICON balloonIcon) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = 9;
    data.uFlags = kFullFlags;
    data.uCallbackMessage = kCallback;
    data.hIcon = icon;
    wcscpy(data.szTip, kFullTip);
    data.dwState = NIS_HIDDEN;
    data.dwStateMask = NIS_HIDDEN | NIS_SHAREDICON;
    wcscpy(data.szInfo, kFullInfo);
    data.uTimeout = 10000;
    wcscpy(data.szInfoTitle, kFullTitle);
    data.dwInfoFlags = NIIF_USER | NIIF_NOSOUND;
    data.guidItem = kFullGuid;
    data.hBalloonIcon = balloonIcon;
    return Shell_NotifyIconW(NIM_ADD, &data);
}

// What SendFullRecord sent, as a Wine with this layout passes it on (Wine 8 leaves the balloon's
// icon out).
void CheckFullRecord(const NotifyRecord& record, NotifyLayout layout) {
    CHECK_EQ(record.layout, layout);
    CHECK_EQ(record.message, std::uint32_t{NIM_ADD});
    CHECK_EQ(record.id, 9u);
    CHECK_EQ(record.flags, std::uint32_t{kFullFlags});
    CHECK_EQ(record.callbackMessage, kCallback);
    CHECK_EQ(record.tip, std::wstring(kFullTip));
    CHECK_EQ(record.state, std::uint32_t{NIS_HIDDEN});
    CHECK_EQ(record.stateMask, std::uint32_t{NIS_HIDDEN | NIS_SHAREDICON});
    CHECK_EQ(record.info, std::wstring(kFullInfo));
    CHECK_EQ(record.timeoutOrVersion, 10000u);
    CHECK_EQ(record.infoTitle, std::wstring(kFullTitle));
    CHECK_EQ(record.infoFlags, std::uint32_t{NIIF_USER | NIIF_NOSOUND});
    CHECK(std::memcmp(record.guid, &kFullGuid, sizeof record.guid) == 0);
    REQUIRE(record.icon.has_value());
    CHECK_EQ(record.icon->width, 16u);
    CHECK_EQ(record.icon->bitsPerPixel, 32u);
    CHECK_EQ(record.icon->Pixel(0, 0), 0xFFFF0000u);
    CHECK_EQ(record.icon->Pixel(15, 15), 0u);
    CHECK(!record.icon->Transparent(7, 3));
    CHECK(record.icon->Transparent(8, 3));
    if (layout == NotifyLayout::Wine8) {
        CHECK(!record.balloonIcon.has_value());
        return;
    }
    REQUIRE(record.balloonIcon.has_value());
    CHECK_EQ(record.balloonIcon->bitsPerPixel, 1u);
    CHECK_EQ(record.balloonIcon->mask.size(), std::size_t{64});
    CHECK(record.balloonIcon->colour.empty());
    CHECK(record.balloonIcon->Transparent(0, 0));
    CHECK(!record.balloonIcon->Transparent(0, 8));
}

std::vector<std::uint8_t> ReadFixture(const char* name) {
    const std::filesystem::path file = std::filesystem::path(PathFromEnvironment(L"QVX_RECORD_FIXTURES")) / name;
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

QVX_TEST(every_field_of_the_full_record_decodes) {
    const auto layout = RunningWineLayout();
    REQUIRE(layout.has_value());
    TrayRecorder recorder;
    OwnerWindow owner;
    HICON icon = MakeColourIcon();
    HICON balloonIcon = MakeMonochromeIcon();
    CHECK(SendFullRecord(owner.window, icon, balloonIcon));
    DestroyIcon(balloonIcon);
    DestroyIcon(icon);
    const auto events = recorder.Events();
    REQUIRE_EQ(events.size(), std::size_t{1});
    CHECK_EQ(events[0].decodeError, std::string());
    CHECK_EQ(events[0].record.owner, owner.Handle32());
    CheckFullRecord(events[0].record, *layout);
}

// The same record as each Wine sent it (captured from every_field_of_the_full_record_decodes; see
// records/README.md), whichever Wine runs this; and the same bytes with a byte too few or 16 too
// many, which fit neither layout.
QVX_TEST(records_captured_from_each_wine_decode_in_their_layout) {
    const struct {
        const char* file;
        NotifyLayout layout;
        int extraBytes;  // 0: the record as captured
    } rows[] = {
        {"wine-8.0-every-field.bin", NotifyLayout::Wine8, 0},
        {"wine-10.0-every-field.bin", NotifyLayout::Wine10, 0},
        {"wine-8.0-every-field.bin", NotifyLayout::Wine8, 16},
        {"wine-10.0-every-field.bin", NotifyLayout::Wine10, -1},
        {"wine-10.0-every-field.bin", NotifyLayout::Wine10, 16},
    };
    for (const auto& row : rows) {
        Note(std::string(row.file) + " " + std::to_string(row.extraBytes));
        std::vector<std::uint8_t> bytes = ReadFixture(row.file);
        REQUIRE(bytes.size() > 16);
        bytes.resize(bytes.size() + row.extraBytes);
        std::string error;
        const auto record = DecodeNotifyRecord(NIM_ADD, bytes.data(), bytes.size(), &error);
        if (row.extraBytes != 0) {
            CHECK(!record.has_value());
            CHECK(error.find("fits no layout") != std::string::npos);
            continue;
        }
        CHECK_EQ(error, std::string());
        REQUIRE(record.has_value());
        CheckFullRecord(*record, row.layout);
    }
}

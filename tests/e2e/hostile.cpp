#include "hostile.h"

#include "resource_ids.h"

namespace quorvex::winebed {
namespace {

std::size_t ShowCount(const ProgramFixture& f) { return Shows(f.CalendarJournal()).size(); }

}  // namespace

std::vector<BYTE> Utf16Bytes(std::wstring_view text, bool terminated) {
    std::vector<BYTE> out(reinterpret_cast<const BYTE*>(text.data()),
                          reinterpret_cast<const BYTE*>(text.data() + text.size()));
    if (terminated) out.insert(out.end(), {0, 0});
    return out;
}

ChildProcess StartUsersCalendar(const ProgramFixture& f, std::vector<EnvironmentChange> environment) {
    environment.insert(environment.begin(), {L"QVX_JOURNAL", f.CalendarJournal().Path()});
    return ChildProcess::Launch(PathFromEnvironment(L"QVX_SUBSTITUTE_EXE"), {}, environment);
}

bool KeysReachCalendar(const ProgramFixture& f, const std::vector<WORD>& keys, bool expected) {
    FrontWindow notepad(L"Untitled - Notepad");
    // Without it a press that should be ignored could pass without the title ever being read.
    REQUIRE(notepad.BringToFront());
    const std::size_t before = ShowCount(f);
    HoldKeys(keys, milliseconds{400});
    const bool reached = expected ? WaitUntil([&] { return ShowCount(f) > before; })
                                  : !StillTrueAfter(kQuietPolls, [&] { return ShowCount(f) == before; });
    // The "pressed since the last query" bit is shared by every program. Where the options are off
    // nobody read these keys, and a copy started later would take this press for one of its own.
    for (WORD key : keys) GetAsyncKeyState(key);
    return reached;
}

bool ChooseFromMenu(const TrayIcon& icon, std::size_t index) {
    MenuReader menus;
    const std::size_t menusBefore = menus.MenuCount();
    if (!PostTrayCallbacks(icon, {WM_RBUTTONDOWN, WM_RBUTTONUP})) return false;
    const auto menu = menus.WaitForMenu(menusBefore);
    return menu && WaitForOpenMenu() && ChooseMenuItem(*menu, index) && WaitForNoOpenMenu();
}

bool MenuShowWorks(const ProgramFixture& f, const TrayIcon& icon) {
    const std::size_t before = ShowCount(f);
    return ChooseFromMenu(icon, 0) && WaitUntil([&] { return ShowCount(f) > before; });
}

ProgramCopy::ProgramCopy(const std::wstring& name)
    : folder_(std::filesystem::temp_directory_path() / (L"qvx_" + name)) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_ / L"icons");
    const std::filesystem::path exe(ProgramFixture::ProgramPath());
    std::filesystem::copy_file(exe, Exe());
    for (int day = 1; day <= 31; ++day) std::filesystem::copy_file(ShippedIconFile(day), IconFile(day));
}

ProgramCopy::~ProgramCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::filesystem::path ProgramCopy::Exe() const { return folder_ / L"QuorvexV3_SysTray.exe"; }

std::filesystem::path ProgramCopy::IconFile(int day) const {
    return folder_ / L"icons" / (L"quorvex" + std::to_wstring(day) + L".ico");
}

ChildProcess ProgramCopy::Launch(const ProgramFixture& f, const std::vector<std::wstring>& args,
                                 const std::vector<EnvironmentChange>& environment) const {
    std::vector<EnvironmentChange> env{{L"QVX_JOURNAL", f.CalendarJournal().Path()}, {L"QVX_AUTO_DIALOGS", L"1"}};
    env.insert(env.end(), environment.begin(), environment.end());
    return ChildProcess::Launch(Exe().wstring(), args, env);
}

bool ImageIsProgramIcon(const TrayIconImage& image, const std::filesystem::path& exe) {
    const HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return false;
    const int size = static_cast<int>(image.width);
    const bool same =
        ImageIsIcon(image, static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size, size, 0)));
    FreeLibrary(module);
    return same;
}

}  // namespace quorvex::winebed

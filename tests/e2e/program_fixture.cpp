#include "program_fixture.h"

#include "calendar_ids.h"
#include "wide_text.h"

namespace quorvex::winebed {
namespace {

const wchar_t* const kOptionKeys[] = {win32::AsWide(kKeyOptionCtrlShiftC), win32::AsWide(kKeyOptionWindowsC),
                                       win32::AsWide(kKeyCheckShowInSystemTray)};

}  // namespace

ProgramFixture::ProgramFixture() : journal_(NewJournalPath(L"program")) {
    CloseSubstituteServers();
    for (const wchar_t* key : kOptionKeys) DeleteCalendarOption(key);
    if (!tray_.IsFirstTrayWindow()) Note("warning: the recording tray is not the first Shell_TrayWnd");
}

ProgramFixture::~ProgramFixture() {
    for (ChildProcess& copy : copies_)
        if (copy.IsRunning()) CloseCopy(copy);
    copies_.clear();  // ends any copy that would not close
    CloseSubstituteServers();
    for (const wchar_t* key : kOptionKeys) DeleteCalendarOption(key);
}

std::wstring ProgramFixture::ProgramPath() { return PathFromEnvironment(L"QVX_PROGRAM_EXE"); }

ChildProcess& ProgramFixture::Start(const std::vector<std::wstring>& args,
                                    const std::vector<EnvironmentChange>& environment) {
    std::vector<EnvironmentChange> env{{L"QVX_JOURNAL", journal_.Path()}, {L"QVX_AUTO_DIALOGS", L"1"}};
    env.insert(env.end(), environment.begin(), environment.end());
    copies_.push_back(ChildProcess::Launch(ProgramPath(), args, env));
    return copies_.back();
}

namespace {

std::optional<WindowInfo> FindMainWindow(const ChildProcess& copy) {
    for (const WindowInfo& w : ListTopWindows(copy.Pid()))
        if (w.title == kMainTitle) return w;
    return std::nullopt;
}

}  // namespace

HWND MainWindowOf(const ChildProcess& copy) {
    const auto main = FindMainWindow(copy);
    return main ? main->window : nullptr;
}

std::optional<WindowInfo> ProgramFixture::WaitForMainWindow(const ChildProcess& copy, milliseconds deadline) const {
    std::optional<WindowInfo> found;
    WaitUntil([&] { return (found = FindMainWindow(copy)).has_value(); }, deadline);
    return found;
}

std::optional<TrayIcon> ProgramFixture::WaitForIcon(const ChildProcess& copy, milliseconds deadline) const {
    return tray_.WaitForIcon(
        [&](const TrayIcon& icon) { return OwnedBy(icon.OwnerWindow(), copy.Pid()); }, deadline);
}

ProgramFixture::SecondCopy ProgramFixture::StartSecondCopy() {
    ChildProcess& first = Start();
    REQUIRE(WaitForIcon(first).has_value());
    ChildProcess& second = Start();
    return {first, second, WaitForMessageBox(kNoticeCaption)};
}

bool ProgramFixture::CloseCopy(const ChildProcess& copy) const {
    if (const HWND main = MainWindowOf(copy)) PostClose(main);
    return copy.WaitForExit();
}

std::size_t ProgramFixture::CountCalls(std::uint32_t owner, std::uint32_t message) const {
    std::size_t n = 0;
    for (const TrayEvent& e : tray_.Events()) n += e.record.message == message && e.record.owner == owner;
    return n;
}

bool StillTrueAfter(milliseconds wait, const std::function<bool()>& condition) {
    // Looks for a lapse, which may be brief: polled more often than a wait for a lasting state.
    return !WaitUntil([&] { return !condition(); }, wait, milliseconds{10});
}

bool OwnedBy(HWND window, DWORD pid) {
    DWORD owner = 0;
    return window && GetWindowThreadProcessId(window, &owner) && owner == pid;
}

bool HoldKeys(const std::vector<WORD>& keys, milliseconds hold, const std::function<void()>& meanwhile) {
    bool ok = true;
    for (WORD key : keys) ok = KeyDown(key) && ok;
    const auto end = Clock::now() + hold;
    while (Clock::now() < end) {
        if (meanwhile) meanwhile();
        Sleep(30);
        for (WORD key : keys) ok = KeyDown(key) && ok;
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) ok = KeyUp(*key) && ok;
    return ok;
}

std::vector<JournalEntry> Shows(const JournalReader& journal) {
    std::vector<JournalEntry> out;
    for (const JournalEntry& e : journal.Entries())
        if (e.event == "ShowCalendar") out.push_back(e);
    return out;
}

std::filesystem::path ShippedIconFile(int day) {
    return std::filesystem::path(ProgramFixture::ProgramPath()).parent_path() / L"icons" /
           (L"quorvex" + std::to_wstring(day) + L".ico");
}

int Today() {
    SYSTEMTIME today{};
    GetLocalTime(&today);
    return today.wDay;
}

}  // namespace quorvex::winebed

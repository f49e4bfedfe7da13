// Recording fakes of the platform seams (namespace quorvex::fakes): Fake<X> implements the
// product's interface X. Every call lands in one shared log, so a test can check the exact order
// of calls across seams.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ax_tray_ctl.h"
#include "form_quorv_caller.h"
#include "globals_hot_key.h"

namespace quorvex::fakes {

using Log = std::vector<std::string>;

std::string ToAscii(std::u16string_view text);  // every other character as "?"
// ASCII as it is, every other character as \uXXXX (for messages and GoogleTest's printers);
// Quoted puts it in double quotes.
std::string Printable(std::u16string_view text);
std::string Quoted(std::u16string_view text);
std::string QuotedOrMissing(const std::optional<std::u16string>& text);  // "missing" for none
std::string Hex(HResult hr);

class FakeSettingsStore final : public SettingsStore {
public:
    std::map<std::u16string, SettingText> values;
    void Set(std::u16string key, std::u16string text) { values[key] = {SettingText::State::Text, std::move(text)}; }
    void SetUnconvertible(std::u16string key) { values[key] = {SettingText::State::Unconvertible, {}}; }
    SettingText ReadSetting(std::u16string_view key) override {
        const auto it = values.find(std::u16string(key));
        return it == values.end() ? SettingText{} : it->second;
    }
};

// Results that the fake calendar objects give, per method name; S_OK when absent.
struct CalendarScript {
    std::map<std::string, std::deque<HResult>> results;
    bool aboutReturnsObject = true;
    // What the thread does while the named call waits (a tick, a click), as Windows dispatches
    // messages during an outgoing COM call; each runs once, inside the first such call.
    std::map<std::string, std::function<void()>> meanwhile;
    HResult Next(const std::string& method);
    void RunMeanwhile(const std::string& method);
};

class FakeCalendarClass final : public CalendarClass {
public:
    FakeCalendarClass(Log& log, CalendarScript& script) : log_(log), script_(script) {}
    bool running = false;  // a running object is registered
    bool creatable = true;
    int objectsMade = 0;

    CalendarRef GetRunningCalendar() override;
    CalendarRef CreateCalendar() override;

private:
    CalendarRef Make(const char* how);
    Log& log_;
    CalendarScript& script_;
};

class FakeForegroundWindow final : public ForegroundWindow {
public:
    explicit FakeForegroundWindow(Log& log) : log_(log) {}
    std::u16string title;
    std::u16string ForegroundWindowTitle() override {
        log_.push_back("ForegroundWindowTitle");
        return title;
    }

private:
    Log& log_;
};

class FakePictureImage final : public PictureImage {
public:
    explicit FakePictureImage(std::uintptr_t handle) : handle_(handle) {}
    std::uintptr_t Handle() const override { return handle_; }

private:
    std::uintptr_t handle_;
};

inline Picture MakePicture(std::uintptr_t handle) { return std::make_shared<FakePictureImage>(handle); }

struct ShellCall {
    std::uint32_t message;
    NotifyIconRecord record;
};

enum class Tip { Shown, Omitted };

class FakeTrayPlatform final : public TrayPlatform {
public:
    explicit FakeTrayPlatform(Log& log) : log_(log) {}
    std::vector<ShellCall> shellCalls;
    // The task bar as the shell keeps it: the icons it holds, by owner window and id. An add of
    // an icon it holds is refused, and so is a modify or delete of one it does not hold.
    std::set<std::pair<std::uintptr_t, std::uint32_t>> held;
    bool refuseAdds = false;  // a task bar that is not there (yet)
    std::map<MenuItem, std::u16string> captions;
    ConfirmAnswer answer = ConfirmAnswer::Ok;
    std::u16string lastPrompt, lastTitle;
    bool dbcs = false;  // bytes 0x81..0x9F lead a double-byte character, as in code page 932
    ScreenPoint cursor{640, 300};
    std::optional<ScreenRect> iconRect;  // where the shell shows the icon; none: it does not say (Wine)
    std::vector<std::pair<std::uintptr_t, std::uint32_t>> iconRectQueries;  // owner window and id
    bool menuChoice = false;  // whether the user chooses an item from the open menu
    // Runs inside SetControlSize, as the WM_SIZE that resizing a window sends at once.
    std::function<void()> whileResizing;

    // The shell calls from `from` on, one line each: message, flags, id, icon and tip as the
    // record held them.
    std::vector<std::string> ShellLines(std::size_t from = 0, Tip tip = Tip::Shown) const;

    std::uintptr_t ControlWindow() override { return 0x5150; }
    bool ShellNotifyIcon(std::uint32_t message, const NotifyIconRecord& record) override;
    std::string ToAnsi(std::u16string_view text) override;
    bool IsLeadByte(unsigned char byte) override { return dbcs && byte >= 0x81 && byte <= 0x9F; }
    void SetControlSize(int width, int height) override;
    void SetMenuCaption(MenuItem item, std::u16string_view caption) override;
    void SetForegroundMainWindow() override { log_.push_back("SetForegroundWindow(main)"); }
    ScreenPoint CursorPosition() override { return cursor; }
    std::optional<ScreenRect> IconRect(std::uintptr_t window, std::uint32_t id) override;
    bool TrackMenu(ScreenPoint at, const std::optional<ScreenRect>& avoid) override;
    ConfirmAnswer ConfirmOkCancel(std::u16string_view text, std::u16string_view title) override;
    void UnloadMainWindowAndEndProcess() override { log_.push_back("EndProcess"); }

private:
    Log& log_;
};

class FakeFormPlatform final : public FormPlatform {
public:
    explicit FakeFormPlatform(Log& log) : log_(log) {}
    std::u16string arguments;
    bool otherCopy = false;
    std::uintptr_t otherWindow = 0;
    std::map<int, std::int16_t> keys;  // GetAsyncKeyState results; a query clears bit 0
    LocalTime now{2026, 12, 17, 10, 0, 0};
    std::u16string folder = u"C:\\Tools";
    std::map<std::u16string, std::uintptr_t> files;  // loadable icon files and their handles
    std::uintptr_t programIcon = 100;                // the handle of the program's own icon
    int loadSeconds = 0;                             // how long each LoadPicture takes
    int keyQueries = 0, clockReadings = 0;
    std::vector<int> keyOrder;

    std::u16string CommandLineArguments() override { return arguments; }
    bool AnotherCopyRunning() override {
        log_.push_back("AnotherCopyRunning");
        return otherCopy;
    }
    void ShowMessageBox(std::u16string_view text, std::u16string_view caption) override;
    std::uintptr_t FindOtherWindow(std::string_view title) override;
    void PostCloseRequest(std::uintptr_t window) override;
    void HideMainWindow() override { log_.push_back("HideMainWindow"); }
    void UnloadMainWindow() override { log_.push_back("UnloadMainWindow"); }
    void RestartTimer(unsigned ms) override { log_.push_back("RestartTimer(" + std::to_string(ms) + ")"); }
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    LocalTime LocalNow() override {
        ++clockReadings;
        return now;
    }
    std::u16string ExecutableFolder() override { return folder; }
    Picture LoadPicture(std::u16string_view path) override;
    Picture ProgramIcon() override {
        log_.push_back("ProgramIcon");
        return MakePicture(programIcon);
    }

    void AdvanceSeconds(long long seconds);  // across days, months and years

private:
    Log& log_;
};

// The whole program wired to fakes, as the Win32 entry point wires the real pieces.
struct Program {
    Log log;
    CalendarScript script;
    FakeSettingsStore settings;
    FakeCalendarClass calendarClass{log, script};
    FakeForegroundWindow foreground{log};
    FakeFormPlatform formPlatform{log};
    FakeTrayPlatform trayPlatform{log};
    GlobalsHotKey link{settings, calendarClass, foreground};
    FormQuorvCaller form{formPlatform, link, tray};
    AxTrayCtl tray{trayPlatform, form, link, MakePicture(31)};

    // The log without the lines the test does not look at.
    std::vector<std::string> Calls(const std::vector<std::string>& prefixes) const;
};

}  // namespace quorvex::fakes

#include "fakes.h"

#include <cstdio>

namespace quorvex::fakes {

std::string ToAscii(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string Printable(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

std::string Quoted(std::u16string_view text) { return "\"" + Printable(text) + "\""; }

std::string QuotedOrMissing(const std::optional<std::u16string>& text) { return text ? Quoted(*text) : "missing"; }

std::string Hex(HResult hr) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

HResult CalendarScript::Next(const std::string& method) {
    auto it = results.find(method);
    if (it == results.end() || it->second.empty()) return 0;
    const HResult hr = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();  // the last result repeats
    return hr;
}

void CalendarScript::RunMeanwhile(const std::string& method) {
    const auto it = meanwhile.find(method);
    if (it == meanwhile.end()) return;
    const std::function<void()> action = std::move(it->second);
    meanwhile.erase(it);
    action();
}

namespace {

class FakeAboutBoxObject final : public AboutBoxObject {
public:
    FakeAboutBoxObject(Log& log, CalendarScript& script, int id) : log_(log), script_(script), id_(id) {}
    ~FakeAboutBoxObject() override { log_.push_back("about" + std::to_string(id_) + ".Release"); }
    HResult Show() override {
        log_.push_back("about" + std::to_string(id_) + ".Show");
        script_.RunMeanwhile("Show");
        return script_.Next("Show");
    }

private:
    Log& log_;
    CalendarScript& script_;
    int id_;
};

class FakeCalendarObject final : public CalendarObject {
public:
    FakeCalendarObject(Log& log, CalendarScript& script, int id) : log_(log), script_(script), id_(id) {}
    // Let go while one of its own calls is still on the stack: the caller would go on using it.
    ~FakeCalendarObject() override { Record(callsUnderWay_ ? "Release(during its own call)" : "Release"); }

    // Logged as the calendar application receives it: trigger, then the flag True (-1).
    HResult ShowCalendar(ShowTrigger trigger) override {
        return Call("ShowCalendar(" + std::to_string(static_cast<int>(trigger)) + ",-1)", "ShowCalendar");
    }
    HResult Attach() override { return Call("Attach", "Attach"); }
    HResult Detach() override { return Call("Detach", "Detach"); }
    std::unique_ptr<AboutBoxObject> AboutBox() override {
        if (Call("AboutBox", "AboutBox") < 0 || !script_.aboutReturnsObject) return nullptr;
        return std::make_unique<FakeAboutBoxObject>(log_, script_, id_);
    }
    HResult ShowOptions() override { return Call("ShowOptions", "ShowOptions"); }
    HResult CoAllowSetForegroundWindow() override {
        return Call("CoAllowSetForegroundWindow", "CoAllowSetForegroundWindow");
    }

private:
    void Record(const std::string& what) { log_.push_back("calendar" + std::to_string(id_) + "." + what); }
    HResult Call(const std::string& what, const std::string& method) {
        const HResult hr = script_.Next(method);
        Record(hr < 0 ? what + "->" + Hex(hr) : what);
        ++callsUnderWay_;
        script_.RunMeanwhile(method);
        --callsUnderWay_;
        return hr;
    }
    Log& log_;
    CalendarScript& script_;
    int id_;
    int callsUnderWay_ = 0;
};

}  // namespace

CalendarRef FakeCalendarClass::Make(const char* how) {
    ++objectsMade;
    log_.push_back(std::string(how) + "->calendar" + std::to_string(objectsMade));
    return std::make_unique<FakeCalendarObject>(log_, script_, objectsMade);
}

CalendarRef FakeCalendarClass::GetRunningCalendar() {
    script_.RunMeanwhile("GetRunningCalendar");
    if (!running) {
        log_.push_back("GetRunningCalendar->none");
        return nullptr;
    }
    return Make("GetRunningCalendar");
}

CalendarRef FakeCalendarClass::CreateCalendar() {
    // The server's cold start: the new object exists only once the creation returns.
    script_.RunMeanwhile("CreateCalendar");
    if (!creatable) {
        log_.push_back("CreateCalendar->failed");
        return nullptr;
    }
    running = true;  // the new server registers its running object
    return Make("CreateCalendar");
}

bool FakeTrayPlatform::ShellNotifyIcon(std::uint32_t message, const NotifyIconRecord& record) {
    static const char* const names[] = {"NIM_ADD", "NIM_MODIFY", "NIM_DELETE", "NIM_SETFOCUS"};
    log_.push_back(std::string("Shell_NotifyIcon(") + (message < 4 ? names[message] : "?") + ")");
    shellCalls.push_back({message, record});
    const std::pair<std::uintptr_t, std::uint32_t> icon{record.hWnd, record.uID};
    switch (message) {
        case kNimAdd: return !refuseAdds && held.insert(icon).second;
        case kNimModify: return held.count(icon) != 0;
        case kNimDelete: return held.erase(icon) != 0;
        case kNimSetFocus: return held.count(icon) != 0;
        default: return false;
    }
}

std::vector<std::string> FakeTrayPlatform::ShellLines(std::size_t from, Tip tip) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < shellCalls.size(); ++i) {
        const NotifyIconRecord& r = shellCalls[i].record;
        std::string line = std::to_string(shellCalls[i].message) + " flags=" + std::to_string(r.uFlags) +
                           " id=" + std::to_string(r.uID) + " icon=" + std::to_string(r.hIcon);
        if (tip == Tip::Shown) line += std::string(" tip=") + r.szTip;
        out.push_back(line);
    }
    return out;
}

std::optional<ScreenRect> FakeTrayPlatform::IconRect(std::uintptr_t window, std::uint32_t id) {
    iconRectQueries.emplace_back(window, id);
    return iconRect;
}

bool FakeTrayPlatform::TrackMenu(ScreenPoint at, const std::optional<ScreenRect>& avoid) {
    std::string line = "TrackPopupMenu(" + std::to_string(at.x) + "," + std::to_string(at.y);
    if (avoid)
        line += " avoiding " + std::to_string(avoid->left) + "," + std::to_string(avoid->top) + "," +
                std::to_string(avoid->right) + "," + std::to_string(avoid->bottom);
    log_.push_back(line + ")");
    return menuChoice;
}

std::string FakeTrayPlatform::ToAnsi(std::u16string_view text) {
    // One byte per character, except that U+3042 and up stand for two-byte characters.
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x3000) {
            out += static_cast<char>(0x82);
            out += static_cast<char>(0xA0);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void FakeTrayPlatform::SetControlSize(int width, int height) {
    log_.push_back("SetControlSize(" + std::to_string(width) + "," + std::to_string(height) + ")");
    if (whileResizing) whileResizing();
}

void FakeTrayPlatform::SetMenuCaption(MenuItem item, std::u16string_view caption) {
    captions[item] = std::u16string(caption);
    log_.push_back("SetMenuCaption(" + ToAscii(caption) + ")");
}

ConfirmAnswer FakeTrayPlatform::ConfirmOkCancel(std::u16string_view text, std::u16string_view title) {
    lastPrompt = text;
    lastTitle = title;
    log_.push_back("MessageBox(OKCANCEL)");
    return answer;
}

void FakeFormPlatform::ShowMessageBox(std::u16string_view text, std::u16string_view caption) {
    log_.push_back("MessageBox(" + ToAscii(text) + "|" + ToAscii(caption) + ")");
}

std::uintptr_t FakeFormPlatform::FindOtherWindow(std::string_view title) {
    log_.push_back("FindOtherWindow(" + std::string(title) + ")");
    return otherWindow;
}

void FakeFormPlatform::PostCloseRequest(std::uintptr_t window) {
    log_.push_back("PostMessage(" + std::to_string(window) + ",WM_CLOSE)");
}

std::int16_t FakeFormPlatform::GetAsyncKeyState(int virtualKey) {
    ++keyQueries;
    keyOrder.push_back(virtualKey);
    const auto it = keys.find(virtualKey);
    if (it == keys.end()) return 0;
    const std::int16_t state = it->second;
    it->second = static_cast<std::int16_t>(state & ~1);  // a query uses up "pressed since"
    return state;
}

Picture FakeFormPlatform::LoadPicture(std::u16string_view path) {
    log_.push_back("LoadPicture(" + ToAscii(path) + ")");
    AdvanceSeconds(loadSeconds);
    const auto it = files.find(std::u16string(path));
    return it == files.end() ? nullptr : MakePicture(it->second);
}

namespace {

// Proleptic Gregorian calendar arithmetic, on days from 1 January 1970.
long long DaysFromCivil(long long y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

void FakeFormPlatform::AdvanceSeconds(long long seconds) {
    long long total = DaysFromCivil(now.year, now.month, now.day) * 86400 + now.hour * 3600LL +
                      now.minute * 60LL + now.second + seconds;
    const long long days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    total -= days * 86400;
    CivilFromDays(days, now.year, now.month, now.day);
    now.hour = static_cast<int>(total / 3600);
    now.minute = static_cast<int>(total / 60 % 60);
    now.second = static_cast<int>(total % 60);
}

std::vector<std::string> Program::Calls(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> out;
    for (const std::string& line : log)
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

}  // namespace quorvex::fakes

// Sequences of ticks through the real FormQuorvCaller with the recording fakes: key states,
// the clock going on, jumping and set back, day changes, icon files coming and going, slow
// loads and the task bar re-created. Checked after every step:
// - never two hotkey requests whose clock readings are 0 to 2 s apart, and a request for every
//   tick with a hotkey's keys all down once more than 2 s have passed (or the clock went back);
// - none without every key of a hotkey that the options turn on;
// - at most one icon add per task-bar life, no modify before that life's add, no delete, and
//   every call under the first add's identity;
// - on a new day, that day's picture, or the program's own while its file is missing.
#include "fakes.h"
#include "fuzz_input.h"

namespace {

using quorvex::LocalTime;
using quorvex::NotifyIconRecord;

constexpr int kCtrl = 0x11, kShift = 0x10, kLWin = 0x5B, kRWin = 0x5C, kC = 0x43;
constexpr std::uintptr_t kProgramIcon = 100;
std::uintptr_t DayHandle(int day) { return 200 + static_cast<std::uintptr_t>(day); }
std::u16string DayFile(int day) {
    const std::string digits = std::to_string(day);
    return u"C:\\Tools\\icons\\quorvex" + std::u16string(digits.begin(), digits.end()) + u".ico";
}

class Run {
public:
    explicit Run(quorvex::fuzz::Input& input) : input_(input) {}

    void Start() {
        const std::uint8_t switches = input_.Byte();
        const char16_t* const values[] = {nullptr, u"True", u"False", u"junk"};
        if (const char16_t* v = values[switches & 3]) p_.settings.Set(std::u16string(quorvex::kKeyOptionCtrlShiftC), v);
        if (const char16_t* v = values[switches >> 2 & 3]) p_.settings.Set(std::u16string(quorvex::kKeyOptionWindowsC), v);
        // Missing: the default; a value that is no boolean leaves the switch off, as it starts.
        ctrlShiftC_ = (switches & 3) <= 1;
        windowsC_ = (switches >> 2 & 3) == 1;
        const LocalTime starts[] = {{2026, 12, 17, 10, 0, 0},  {2026, 12, 31, 23, 59, 50}, {2028, 2, 28, 23, 59, 55},
                                    {1999, 12, 31, 23, 59, 58}, {2100, 2, 28, 23, 59, 57}, {2000, 2, 29, 0, 0, 0},
                                    {2027, 3, 31, 23, 59, 59},  {30827, 12, 31, 23, 59, 0}};
        p_.formPlatform.now = starts[input_.Byte() % 8];
        p_.formPlatform.programIcon = kProgramIcon;
        const std::uint32_t missing = input_.Byte() | input_.Byte() << 8 | input_.Byte() << 16 | input_.Byte() << 24;
        for (int day = 1; day <= 31; ++day)
            if ((missing >> day & 1) == 0) p_.formPlatform.files[DayFile(day)] = DayHandle(day);
        p_.calendarClass.running = true;
        day_ = p_.formPlatform.now.day;
        p_.form.Load();
        AccountLoads();
        CheckShellCalls("start");
        CheckDayIcon("start");
    }

    void Step() {
        switch (input_.Byte() % 8) {
            case 0: {
                const int keys[] = {kCtrl, kShift, kLWin, kRWin, kC};
                const std::int16_t states[] = {0, static_cast<std::int16_t>(0x8000), 1, static_cast<std::int16_t>(0x8001)};
                const int key = keys[input_.Byte() % 5];
                const std::int16_t state = states[input_.Byte() % 4];
                p_.formPlatform.keys[key] = state;
                char text[24];
                std::snprintf(text, sizeof text, " key(%02X=%04X)", key, static_cast<unsigned>(state & 0xFFFF));
                trail_ += text;
                break;
            }
            case 1: {
                const int forward[] = {0, 1, 1, 2, 3, 5, 60, 3600, 86400, 31 * 86400};
                Advance(forward[input_.Byte() % 10]);
                break;
            }
            case 2: {
                const int back[] = {1, 2, 3, 3600, 86400};
                Advance(-back[input_.Byte() % 5]);
                break;
            }
            case 6: {
                // A new task bar holds no icon; one re-created for a change of scaling keeps ours.
                const bool fresh = (input_.Byte() & 1) != 0;
                if (fresh) p_.trayPlatform.held.clear();
                trail_ += fresh ? " new-task-bar" : " task-bar-kept-icons";
                ++life_;
                addsThisLife_ = 0;
                p_.form.OnTaskbarCreated();
                AccountLoads();
                CheckShellCalls("task bar created");
                break;
            }
            case 7: {
                const std::uint8_t b = input_.Byte();
                if (b & 0x80) {
                    p_.formPlatform.loadSeconds = p_.formPlatform.loadSeconds != 0 ? 0 : 6;
                    trail_ += " loads-take(" + std::to_string(p_.formPlatform.loadSeconds) + ")";
                } else {
                    const int day = 1 + b % 31;
                    const bool gone = p_.formPlatform.files.erase(DayFile(day)) != 0;
                    if (!gone) p_.formPlatform.files[DayFile(day)] = DayHandle(day);
                    trail_ += (gone ? " file-gone(" : " file-back(") + std::to_string(day) + ")";
                }
                break;
            }
            default: Tick(); break;
        }
    }

    std::string Trail() const { return trail_; }

private:
    void Advance(long long seconds) {
        p_.formPlatform.AdvanceSeconds(seconds);
        clock_ += seconds;
        trail_ += " advance(" + std::to_string(seconds) + ")";
    }

    // Each load takes the fake's loadSeconds off the clock.
    void AccountLoads() {
        for (; logSeen_ < p_.log.size(); ++logSeen_)
            if (p_.log[logSeen_].rfind("LoadPicture(", 0) == 0) clock_ += p_.formPlatform.loadSeconds;
    }

    void Tick() {
        const std::map<int, std::int16_t> keys = p_.formPlatform.keys;
        const auto state = [&keys](int key) {
            const auto it = keys.find(key);
            return it == keys.end() ? 0 : it->second;
        };
        const auto down = [&state](int key) { return (state(key) & 0x8000) != 0; };
        const auto any = [&state](int key) { return state(key) != 0; };
        const std::int64_t now = clock_;
        const int day = p_.formPlatform.now.day;
        const std::size_t logStart = p_.log.size();
        p_.form.Timer1_Timer();
        int requests = 0;
        for (std::size_t i = logStart; i < p_.log.size(); ++i)
            requests += p_.log[i].find(".ShowCalendar(0,") != std::string::npos;
        AccountLoads();
        trail_ += " tick@" + std::to_string(now) + (requests ? "+request" : "");

        const bool timeAllows = !lastRequest_ || now < *lastRequest_ || now - *lastRequest_ > 2;
        const bool allDown = (ctrlShiftC_ && down(kCtrl) && down(kShift) && down(kC)) || (windowsC_ && down(kLWin) && down(kC));
        const bool allSeen = (ctrlShiftC_ && any(kCtrl) && any(kShift) && any(kC)) || (windowsC_ && any(kLWin) && any(kC));
        QVX_RULE(requests <= 1, "one request per tick at most", trail_);
        if (requests == 1) {
            QVX_RULE(timeAllows, "never two hotkey requests within 2 s", trail_);
            QVX_RULE(allSeen, "no request without every key of a hotkey that is on", trail_);
            lastRequest_ = now;
        } else {
            QVX_RULE(!(allDown && timeAllows), "a hotkey held down asks once 2 s have passed", trail_);
        }
        CheckShellCalls("tick");
        if (day != day_) {
            day_ = day;
            CheckDayIcon("new day");
        }
    }

    void CheckShellCalls(const char* when) {
        const auto& calls = p_.trayPlatform.shellCalls;
        for (; seen_ < calls.size(); ++seen_) {
            const std::uint32_t message = calls[seen_].message;
            const NotifyIconRecord& r = calls[seen_].record;
            const std::string detail = std::string(when) + ", call " + std::to_string(seen_) + ":" + trail_;
            QVX_RULE(message != quorvex::kNimDelete, "no delete while the program runs", detail);
            if (message == quorvex::kNimAdd) {
                QVX_RULE(++addsThisLife_ <= 1, "at most one add per task-bar life", detail);
                if (!identity_) identity_ = {r.hWnd, r.uID};
            } else {
                QVX_RULE(addsThisLife_ == 1, "no modify before the task bar's add", detail);
            }
            QVX_RULE(identity_ && *identity_ == std::make_pair(r.hWnd, r.uID), "every call under the first add's identity", detail);
            if ((r.uFlags & quorvex::kNifIcon) != 0) shownIcon_ = r.hIcon;
        }
    }

    void CheckDayIcon(const char* when) {
        const int day = day_;
        const bool present = p_.formPlatform.files.count(DayFile(day)) != 0;
        QVX_RULE(shownIcon_ == (present ? DayHandle(day) : kProgramIcon), "a new day shows its picture, or the program's own",
                 std::string(when) + " day " + std::to_string(day) + " shows " + std::to_string(shownIcon_) + ":" + trail_);
    }

    quorvex::fuzz::Input& input_;
    quorvex::fakes::Program p_;
    bool ctrlShiftC_ = false, windowsC_ = false;
    std::int64_t clock_ = 0;  // seconds from the start, as this run moved the clock
    std::optional<std::int64_t> lastRequest_;
    int day_ = 0;
    int life_ = 0, addsThisLife_ = 0;
    std::size_t seen_ = 0, logSeen_ = 0;
    std::optional<std::pair<std::uintptr_t, std::uint32_t>> identity_;
    std::uintptr_t shownIcon_ = 0;
    std::string trail_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvex::fuzz::Input input(data, size);
    Run run(input);
    run.Start();
    for (int steps = 0; steps < 400 && !input.Empty(); ++steps) run.Step();
    return 0;
}

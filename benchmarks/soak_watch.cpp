// The soak's eye: acts as the task bar and, while the program runs under a fast clock, checks
// on every poll that the icon shown is the picture of the local day. Runs under the same shared
// fake clock as the program (faketime's wrapper), so "today" is the program's today.
//
// usage: qvx_soak_watch ICONS_FOLDER SECONDS PROGRAM [ARGS...]
// Starts PROGRAM (so that it shares the fake clock); ends when the program deletes its icon or
// after SECONDS; prints each change of the UTC offset and a summary line: days seen, days whose
// icon was right, the wrong ones.
#include "qvx_testbed.h"

#include <shellapi.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using namespace quorvex::winebed;

namespace {

// Colour bits of each day's file drawn at the tray's size, as the recorder receives them.
class DayPictures {
public:
    DayPictures(std::wstring folder) : folder_(std::move(folder)) {}

    int DayOf(const TrayIconImage& image) {
        if (image.width != size_) Load(static_cast<int>(image.width));
        for (int day = 1; day <= 31; ++day)
            if (!days_[day].empty() && days_[day] == image.colour) return day;
        return 0;
    }

private:
    void Load(int size) {
        size_ = static_cast<std::uint32_t>(size);
        for (int day = 1; day <= 31; ++day) {
            days_[day].clear();
            const std::wstring file = folder_ + L"\\quorvex" + std::to_wstring(day) + L".ico";
            HICON icon = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
            if (!icon) continue;
            ICONINFO info{};
            if (GetIconInfo(icon, &info)) {
                BITMAP bitmap{};
                GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
                days_[day].resize(static_cast<std::size_t>(bitmap.bmWidthBytes) * bitmap.bmHeight);
                GetBitmapBits(info.hbmColor, static_cast<LONG>(days_[day].size()), days_[day].data());
                DeleteObject(info.hbmColor);
                DeleteObject(info.hbmMask);
            }
            DestroyIcon(icon);
        }
    }

    std::wstring folder_;
    std::uint32_t size_ = 0;
    std::array<std::vector<std::uint8_t>, 32> days_;
};

int DateKey(const SYSTEMTIME& t) { return t.wYear * 10000 + t.wMonth * 100 + t.wDay; }

// Local time minus UTC, in minutes.
long OffsetMinutes() {
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    FILETIME l{}, u{};
    SystemTimeToFileTime(&local, &l);
    SystemTimeToFileTime(&utc, &u);
    const auto value = [](FILETIME f) { return static_cast<long long>(f.dwHighDateTime) << 32 | f.dwLowDateTime; };
    const long long minutes = (value(l) - value(u)) / 600000000LL;
    return static_cast<long>((minutes + (minutes >= 0 ? 7 : -7)) / 15 * 15);  // the two reads differ a little
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: qvx_soak_watch ICONS_FOLDER SECONDS PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    DayPictures pictures(ToWindowsPath(Widen(argv[1])));
    const auto end = Clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    TrayRecorder tray;
    std::vector<std::wstring> args;
    for (int i = 4; i < argc; ++i) args.push_back(Widen(argv[i]));
    ChildProcess program = ChildProcess::Launch(ToWindowsPath(Widen(argv[3])), args);
    std::printf("watching (tray %s), program pid %lu\n", tray.IsFirstTrayWindow() ? "first" : "NOT first",
                static_cast<unsigned long>(program.Pid()));
    std::fflush(stdout);

    int shownDay = -1;  // no icon yet
    std::size_t seen = 0, changes = 0, unknown = 0;
    bool added = false, deleted = false;
    int currentDate = 0, firstDate = 0, days = 0, rightDays = 0, leapDays = 0, monthEnds = 0;
    bool currentRight = false;
    // The calendar's cold start holds the program for about a second, days at a fast rate: days
    // count from 3 s after the icon's add.
    Clock::time_point settled{}, currentStart{};
    std::map<int, int> wrong;  // date -> the day shown
    long offset = OffsetMinutes();
    std::printf("UTC offset %+ld min\n", offset);
    while (Clock::now() < end && !deleted && program.IsRunning()) {
        const auto events = tray.Events();
        for (; seen < events.size(); ++seen) {
            const NotifyRecord& r = events[seen].record;
            if (r.message == NIM_ADD && !added) {
                added = true;
                settled = Clock::now() + std::chrono::seconds(3);
            }
            if (r.message == NIM_DELETE) deleted = true;
            if (r.icon) {
                shownDay = pictures.DayOf(*r.icon);
                ++changes;
                if (shownDay == 0) ++unknown;
            }
        }
        SYSTEMTIME now{};
        GetLocalTime(&now);
        const int date = DateKey(now);
        if (added && date != currentDate) {
            if (currentDate != 0 && currentStart >= settled) {
                ++days;
                if (currentDate % 10000 == 229) ++leapDays;
                if (date % 100 == 1) ++monthEnds;
                if (currentRight) ++rightDays;
                else wrong[currentDate] = shownDay;
            }
            if (firstDate == 0 && Clock::now() >= settled) firstDate = date;
            currentDate = date;
            currentStart = Clock::now();
            currentRight = false;
        }
        if (shownDay == now.wDay) currentRight = true;
        const long o = OffsetMinutes();
        if (o != offset) {
            std::printf("UTC offset %+ld -> %+ld min on %d\n", offset, o, date);
            offset = o;
        }
        std::fflush(stdout);
        Sleep(20);
    }
    // Let the program finish its own teardown (its icons freed) before this process ends it.
    if (deleted) program.WaitForExit();
    std::printf("days %d right %d wrong %zu month_ends %d feb29 %d icon_changes %zu unknown_pictures %zu "
                "first_date %d last_date %d %s\n",
                days, rightDays, wrong.size(), monthEnds, leapDays, changes, unknown, firstDate, currentDate,
                deleted ? "deleted" : "still shown");
    int listed = 0;
    for (const auto& [date, day] : wrong)
        if (listed++ < 20) std::printf("  wrong on %d: showed day %d\n", date, day);
    return wrong.empty() && days > 0 ? 0 : 1;
}

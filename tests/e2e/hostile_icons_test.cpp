// Hostile day icon files: the icon shows the right day or, while today's file cannot be loaded,
// the program's own icon until it can; the shortcut and menu keep working.
#include "hostile.h"

#include <fstream>

using namespace quorvex::winebed;
namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& file, const std::vector<char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 16x16 24-bit BMP: a real picture, in another format.
std::vector<char> Bitmap() {
    std::vector<char> bytes(54 + 16 * 16 * 3, '\x40');
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(bytes.size()), 0, 0, 54};
    BITMAPINFOHEADER info{sizeof info, 16, 16, 1, 24, BI_RGB, 16 * 16 * 3, 0, 0, 0, 0};
    memcpy(bytes.data(), &file, sizeof file);
    memcpy(bytes.data() + sizeof file, &info, sizeof info);
    return bytes;
}

// 10 MB that start like an icon directory of 65535 images and go on as noise.
std::vector<char> Garbage() {
    std::vector<char> bytes(10 << 20);
    std::uint32_t x = 12345;
    for (char& b : bytes) b = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    const char header[] = {0, 0, 1, 0, '\xFF', '\xFF'};
    memcpy(bytes.data(), header, sizeof header);
    return bytes;
}

struct Locked {
    HANDLE file = INVALID_HANDLE_VALUE;
    ~Locked() { Release(); }
    void Release() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
};

// Undoes any of the spoils below: today's file is the shipped one again.
void PutTodaysFileBack(const ProgramCopy& copy, Locked& lock) {
    lock.Release();
    fs::remove_all(copy.IconFile(Today()));
    fs::create_directories(copy.Folder() / L"icons");
    fs::copy_file(ShippedIconFile(Today()), copy.IconFile(Today()));
}

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

bool IconShowsFile(const TrayRecorder& tray, const fs::path& file) {
    return WaitUntil([&] {
        const auto icons = tray.Icons();
        return icons.size() == 1 && icons[0].icon && ImageIsFile(*icons[0].icon, file);
    });
}

}  // namespace

QVX_TEST(a_day_file_that_cannot_be_loaded_at_start_shows_the_program_icon_until_it_loads, 3) {
    struct Case {
        const char* name;
        std::function<void(const ProgramCopy&, Locked&)> spoil;
    };
    const Case cases[] = {
        {"missing", [](const ProgramCopy& c, Locked&) { fs::remove(c.IconFile(Today())); }},
        {"0 bytes", [](const ProgramCopy& c, Locked&) { WriteBytes(c.IconFile(Today()), {}); }},
        {"truncated",
         [](const ProgramCopy& c, Locked&) {
             // Cut inside the first image: every image the directory names is incomplete.
             auto bytes = ReadBytes(c.IconFile(Today()));
             const std::size_t images = static_cast<unsigned char>(bytes[4]);
             bytes.resize(6 + 16 * images + 10);
             WriteBytes(c.IconFile(Today()), bytes);
         }},
        {"a BMP named .ico", [](const ProgramCopy& c, Locked&) { WriteBytes(c.IconFile(Today()), Bitmap()); }},
        {"a folder",
         [](const ProgramCopy& c, Locked&) {
             fs::remove(c.IconFile(Today()));
             fs::create_directory(c.IconFile(Today()));
         }},
        {"locked",
         [](const ProgramCopy& c, Locked& lock) {
             lock.file = CreateFileW(c.IconFile(Today()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
         }},
        {"no icons folder", [](const ProgramCopy& c, Locked&) { fs::remove_all(c.Folder() / L"icons"); }},
        {"10 MB of garbage", [](const ProgramCopy& c, Locked&) { WriteBytes(c.IconFile(Today()), Garbage()); }},
    };
    for (const Case& c : Share(cases)) {
        Note(c.name);
        ProgramFixture f;
        ProgramCopy copy(L"icons");
        Locked lock;
        c.spoil(copy, lock);
        const auto started = Clock::now();
        ChildProcess program = copy.Launch(f);
        const auto add = f.Tray().WaitForEvent([](const TrayEvent& e) { return e.record.message == NIM_ADD; });
        REQUIRE(add.has_value());
        Note("icon added after " + std::to_string(MillisecondsSince(started)) + " ms");
        CHECK_EQ(add->record.flags, std::uint32_t{NIF_MESSAGE | NIF_ICON | NIF_TIP});
        REQUIRE(add->record.icon.has_value());
        CHECK(ImageIsProgramIcon(*add->record.icon, copy.Exe()));
        REQUIRE(f.CalendarJournal().WaitFor("Attach").has_value());
        CHECK(KeysReachCalendar(f, kCtrlShiftC, true));
        const auto icon = f.Tray().WaitForIcon([](const TrayIcon&) { return true; });
        REQUIRE(icon.has_value());
        CHECK(MenuShowWorks(f, *icon));

        // The file is tried again every few seconds: once it loads, one modify brings the
        // day's picture to the same icon.
        const std::size_t before = f.Tray().EventCount();
        PutTodaysFileBack(copy, lock);
        const auto back = Clock::now();
        const auto modify = f.Tray().WaitForEvent(
            [](const TrayEvent& e) { return e.record.message == NIM_MODIFY; }, before);
        REQUIRE(modify.has_value());
        Note("the day's picture came " + std::to_string(MillisecondsSince(back)) + " ms after the file");
        CHECK_EQ(modify->record.flags, std::uint32_t{NIF_ICON});
        CHECK_EQ(modify->record.id, add->record.id);
        CHECK(IconShowsFile(f.Tray(), copy.IconFile(Today())));
        CHECK(f.CloseCopy(program));
        CHECK(f.Tray().Icons().empty());
    }
}

QVX_TEST(todays_file_replaced_while_running_is_drawn_when_the_icon_goes_back) {
    struct Case {
        const char* name;
        bool loadable;
    };
    for (const Case c : {Case{"by another picture", true}, Case{"by garbage", false}}) {
        Note(c.name);
        ProgramFixture f;
        ProgramCopy copy(L"replaced");
        ChildProcess program = copy.Launch(f);
        REQUIRE(f.WaitForIcon(program).has_value());
        REQUIRE(IconShowsFile(f.Tray(), copy.IconFile(Today())));
        const int other = Today() % 31 + 1;
        if (c.loadable) CopyFileW(copy.IconFile(other).c_str(), copy.IconFile(Today()).c_str(), FALSE);
        else WriteBytes(copy.IconFile(Today()), {'x'});
        // The picture is read again when the task bar comes back; one that cannot be read
        // leaves the icon with the picture it had.
        f.Tray().RestartShell();
        CHECK(IconShowsFile(f.Tray(), c.loadable ? copy.IconFile(other) : ShippedIconFile(Today())));
        CHECK(f.CloseCopy(program));
    }
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

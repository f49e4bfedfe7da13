// What the hostile-conditions tests share: options written with any registry type, a copy of
// the program in a folder of its own, and short probes that the program still answers.
#pragma once

#include "program_fixture.h"

#include <filesystem>

namespace quorvex::winebed {

// UTF-16 bytes of `text`, with its terminating NUL when asked.
std::vector<BYTE> Utf16Bytes(std::wstring_view text, bool terminated = true);

// Holds the keys over an ordinary window (the case fails when none comes to the front). Waits for the request when one is expected, else lets
// a second pass; returns whether a request reached the calendar.
bool KeysReachCalendar(const ProgramFixture& f, const std::vector<WORD>& keys, bool expected);

// The calendar application as the user starts it (registered for good, it stays until closed),
// writing to the fixture's journal, with the test switches in `environment`.
ChildProcess StartUsersCalendar(const ProgramFixture& f, std::vector<EnvironmentChange> environment = {});

// Opens the icon's menu and chooses the item at `index` (0 Show, 1 Options, 2 About).
bool ChooseFromMenu(const TrayIcon& icon, std::size_t index);
// Chooses Show Calendar from the icon's menu; true when that request arrives.
bool MenuShowWorks(const ProgramFixture& f, const TrayIcon& icon);

// A copy of the program in a fresh temporary folder with today's icon files, removed again
// at the end. Tests then spoil what they need.
class ProgramCopy {
public:
    explicit ProgramCopy(const std::wstring& name);
    ~ProgramCopy();
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Exe() const;
    std::filesystem::path IconFile(int day) const;
    // Starts the copy with the fixture's journal, as ProgramFixture::Start does.
    ChildProcess Launch(const ProgramFixture& f, const std::vector<std::wstring>& args = {},
                        const std::vector<EnvironmentChange>& environment = {}) const;

private:
    std::filesystem::path folder_;
};

// Whether the tray's image is the program's own icon, built into `exe`, drawn at the tray's size.
bool ImageIsProgramIcon(const TrayIconImage& image, const std::filesystem::path& exe);

}  // namespace quorvex::winebed

// Runs the real QuorvexV3_SysTray.exe under the test bed: a tray that records its icon, a
// journal of the substitute calendar application, the calendar's options, and clean-up that
// leaves no program or server behind.
#pragma once

#include "qvx_testbed.h"

#include <shellapi.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvex::winebed {

inline constexpr wchar_t kNoticeCaption[] = L"Quorv_HotKeyAndSysTray";
inline constexpr wchar_t kNoticeText[] = L"Quorvex in the System Tray is already running.";
inline constexpr wchar_t kTip[] = L"Quorvex Quick Launch and hotkey listener (Ctrl-Shift-C)";

class ProgramFixture {
public:
    ProgramFixture();
    ~ProgramFixture();
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    TrayRecorder& Tray() { return tray_; }
    const JournalReader& CalendarJournal() const { return journal_; }

    // Starts a copy with the journal (and any extra variables) in its environment.
    ChildProcess& Start(const std::vector<std::wstring>& args = {},
                        const std::vector<EnvironmentChange>& environment = {});
    // The main window of a running copy, once it exists.
    std::optional<WindowInfo> WaitForMainWindow(const ChildProcess& copy,
                                                milliseconds deadline = kDefaultDeadline) const;
    // The copy's icon, once the tray has it.
    std::optional<TrayIcon> WaitForIcon(const ChildProcess& copy, milliseconds deadline = kDefaultDeadline) const;
    // A running copy with its icon, a second copy started beside it, and the second's notice that
    // a copy already runs, once shown.
    struct SecondCopy {
        ChildProcess& first;
        ChildProcess& second;
        std::optional<MessageBoxInfo> notice;
    };
    SecondCopy StartSecondCopy();
    // Asks a copy to close as another copy would, and waits for it to end.
    bool CloseCopy(const ChildProcess& copy) const;

    // Shell calls for the icons of one owner window (the handle value the records carry).
    std::size_t CountCalls(std::uint32_t owner, std::uint32_t message) const;

    static std::wstring ProgramPath();

private:
    TrayRecorder tray_;
    JournalReader journal_;
    std::deque<ChildProcess> copies_;  // references to started copies stay valid
};

// Lets a condition settle for a short while and reports whether it still holds: for checks that
// something does NOT happen. Passing never depends on the machine's speed.
bool StillTrueAfter(milliseconds wait, const std::function<bool()>& condition);

// How long StillTrueAfter waits, as short as the program's timing allows. The program reads the
// keys every 110 ms and answers a posted message at once: what it would do shows within a few polls.
inline constexpr milliseconds kQuietPolls{500};
// It tries to connect again every 2 s: one such period and a few polls.
inline constexpr milliseconds kQuietRetry{2500};

bool OwnedBy(HWND window, DWORD pid);

// The main window of a running copy, or null.
HWND MainWindowOf(const ChildProcess& copy);

inline const std::vector<WORD> kCtrlShiftC{VK_CONTROL, VK_SHIFT, 'C'};
inline const std::vector<WORD> kWinC{VK_LWIN, 'C'};

// Holds the keys as a keyboard does, repeating their key-down while held. Wine re-syncs its key
// state with the X server whenever a window gains the X focus (the calendar showing itself),
// which forgets injected keys; the repeat puts them back, as a held key keeps repeating.
bool HoldKeys(const std::vector<WORD>& keys, milliseconds hold, const std::function<void()>& meanwhile = {});

// Requests that reached the calendar application, in order.
std::vector<JournalEntry> Shows(const JournalReader& journal);

// The shipped icon file of a day, beside the program.
std::filesystem::path ShippedIconFile(int day);
// The day of the month today.
int Today();

}  // namespace quorvex::winebed

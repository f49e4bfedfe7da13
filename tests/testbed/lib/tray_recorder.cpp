/*
 * Runs a Shell_TrayWnd window on a thread of its own and plays the taskbar's part for
 * Shell_NotifyIcon. WindowProc hands each WM_COPYDATA to OnCopyData, which saves and decodes the
 * payload, lets Answer update the icon list and settle the reply, stores the event, and forwards
 * an accepted one if asked to. Tests read the results as copies or poll for them with the Wait
 * methods. mutex_ guards the events, the icons and the refusal settings, since the window's thread
 * and the test's thread both use them.
 */
#include "tray_recorder.h"

#include "text_and_paths.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace quorvex::winebed {
namespace {

constexpr wchar_t kTrayClass[] = L"Shell_TrayWnd";

BOOL CALLBACK CollectOtherTrays(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<std::pair<HWND, HWND>*>(param);  // (ours, found)
    wchar_t name[32];
    // The recorder's own window has the same class, so it must be skipped or a record would be
    // forwarded back to it.
    if (window != found->first && GetClassNameW(window, name, 32) && wcscmp(name, kTrayClass) == 0) {
        found->second = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

// QVX_TRAY_RECORDS/<n>-<message>-<size>.bin, n counting the records of this process.
void SaveRecord(std::uint32_t message, const std::vector<std::uint8_t>& raw) {
    if (!EnvironmentValue(L"QVX_TRAY_RECORDS")) return;
    // Atomic because each recorder receives on its own thread while all share this count.
    static std::atomic<int> count{0};
    const std::filesystem::path folder(PathFromEnvironment(L"QVX_TRAY_RECORDS"));
    std::filesystem::create_directories(folder);
    const std::string name = std::to_string(++count) + "-" + std::to_string(message) + "-" +
                             std::to_string(raw.size()) + ".bin";
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
}

}  // namespace

HWND TrayIcon::OwnerWindow() const {
    // Window handles have only 32 significant bits, so the record's 32-bit value is enough to
    // rebuild one.
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(owner));
}

TrayRecorder::TrayRecorder() : TrayRecorder(Options{}) {}

TrayRecorder::TrayRecorder(Options options) : options_(options) {
    // A window's messages go to the thread that created it, so creating it here lets records be
    // answered while the test's own thread is blocked or waiting.
    thread_.Run([this] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &TrayRecorder::WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kTrayClass;
        RegisterClassW(&wc);  // fails harmlessly when already registered
        // Topmost, so that it comes before any tray window Wine's explorer creates later.
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTrayClass, L"", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    });
    if (!window_) throw std::runtime_error("could not create the Shell_TrayWnd window");
}

TrayRecorder::~TrayRecorder() {
    // Only the creating thread may destroy a window. It goes before the members do, so no record
    // can arrive for a half-destroyed recorder.
    thread_.Run([this] { DestroyWindow(window_); });
}

bool TrayRecorder::IsFirstTrayWindow() const {
    return FindWindowW(kTrayClass, nullptr) == window_;
}

LRESULT CALLBACK TrayRecorder::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Keeps the `this` given to CreateWindowExW with the window; messages that come before
        // this one find a null pointer and get default handling.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TrayRecorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_COPYDATA && lParam)
        return self->OnCopyData(reinterpret_cast<HWND>(wParam), *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

bool TrayRecorder::OnCopyData(HWND sender, const COPYDATASTRUCT& data) {
    TrayEvent event;
    event.sender = sender;
    event.rawSize = data.cbData;
    event.time = Clock::now();
    const auto message = static_cast<std::uint32_t>(data.dwData);
    if (data.lpData) {
        const auto* bytes = static_cast<const std::uint8_t*>(data.lpData);
        // The payload is valid only while the message is being handled, so the event keeps its own
        // copy.
        event.raw.assign(bytes, bytes + data.cbData);
    }
    SaveRecord(message, event.raw);
    if (auto record = DecodeNotifyRecord(message, data.lpData, data.cbData, &event.decodeError)) {
        event.record = std::move(*record);
    } else {
        event.record.message = message;
        // wParam is the owner window too, so an undecodable record can still be matched to its
        // program.
        event.record.owner = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(sender));
    }
    {
        std::lock_guard lock(mutex_);
        // One lock covers the answer and the stored event, so a reader never sees an icon change
        // without its event. A record that failed to decode is refused and leaves the icons alone.
        event.reply = event.decodeError.empty() && Answer(event.record);
        event.index = events_.size();
        events_.push_back(event);
    }
    // Forwarding happens after the lock is released, because the other tray may take seconds to
    // respond and readers would be held up.
    if (event.reply && options_.forwardToWineTray) Forward(sender, data);
    return event.reply;
}

// Applies one record to icons_ and returns the reply. The caller must hold mutex_. An icon is
// identified by owner and id together, so two programs may use the same id.
bool TrayRecorder::Answer(const NotifyRecord& record) {
    auto known = std::find_if(icons_.begin(), icons_.end(), [&](const TrayIcon& icon) {
        return icon.owner == record.owner && icon.id == record.id;
    });
    switch (record.message) {
        case NIM_ADD: {
            // Tested before the counted refusals, so adds refused here do not use up that count.
            if (refuseAdds_) return false;
            if (refuseNextAdds_ > 0) {
                // After RefuseNextAdds(2) two adds fail, whether or not the icon is known, and the
                // third is judged normally.
                --refuseNextAdds_;
                return false;
            }
            if (known != icons_.end()) return false;
            TrayIcon icon;
            icon.owner = record.owner;
            icon.id = record.id;
            icons_.push_back(icon);
            // push_back may move the elements, so the iterator is taken afresh before the fields
            // are filled in below.
            known = icons_.end() - 1;
            break;
        }
        case NIM_MODIFY:
            if (known == icons_.end()) return false;
            break;
        case NIM_DELETE:
            if (known == icons_.end()) return false;
            icons_.erase(known);
            // Returns at once, since erase has invalidated the iterator that the code below uses.
            return true;
        default:
            // Other messages change nothing and succeed only for a known icon.
            return known != icons_.end();
    }
    // Only flagged fields are taken over, so a modify with just NIF_TIP keeps the callback message
    // and the image.
    if (record.flags & NIF_MESSAGE) known->callbackMessage = record.callbackMessage;
    if (record.flags & NIF_TIP) known->tip = record.tip;
    if (record.flags & NIF_ICON) known->icon = record.icon;
    return true;
}

void TrayRecorder::Forward(HWND sender, const COPYDATASTRUCT& data) const {
    std::pair<HWND, HWND> trays{window_, nullptr};
    EnumWindows(CollectOtherTrays, reinterpret_cast<LPARAM>(&trays));
    if (!trays.second) return;
    COPYDATASTRUCT copy = data;
    DWORD_PTR result = 0;
    // The timeout keeps a hung tray from blocking this window for good. The result is ignored
    // because the reply is already settled.
    SendMessageTimeoutW(trays.second, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                        reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, 5000, &result);
}

std::vector<TrayEvent> TrayRecorder::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::size_t TrayRecorder::EventCount() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

// Passing an EventCount() taken before an action as `from` ignores older events: with 3 recorded,
// the search starts at index 3, the next to arrive.
std::optional<TrayEvent> TrayRecorder::WaitForEvent(const std::function<bool(const TrayEvent&)>& match,
                                                    std::size_t from, milliseconds deadline) const {
    std::optional<TrayEvent> found;
    WaitUntil(
        [&] {
            std::lock_guard lock(mutex_);
            for (std::size_t i = from; i < events_.size(); ++i) {
                // match runs with mutex_ held, so it must not call the recorder's locking methods,
                // such as Icons().
                if (match(events_[i])) {
                    found = events_[i];
                    return true;
                }
            }
            return false;
        },
        deadline);
    return found;
}

std::vector<TrayIcon> TrayRecorder::Icons() const {
    std::lock_guard lock(mutex_);
    return icons_;
}

std::optional<TrayIcon> TrayRecorder::FindIcon(std::uint32_t owner, std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    for (const auto& icon : icons_)
        if (icon.owner == owner && icon.id == id) return icon;
    return std::nullopt;
}

std::optional<TrayIcon> TrayRecorder::WaitForIcon(const std::function<bool(const TrayIcon&)>& match,
                                                  milliseconds deadline) const {
    std::optional<TrayIcon> found;
    WaitUntil(
        [&] {
            std::lock_guard lock(mutex_);
            for (const auto& icon : icons_) {
                if (match(icon)) {
                    found = icon;
                    return true;
                }
            }
            return false;
        },
        deadline);
    return found;
}

void TrayRecorder::RefuseAdds(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseAdds_ = refuse;
}

void TrayRecorder::RefuseNextAdds(int count) {
    std::lock_guard lock(mutex_);
    refuseNextAdds_ = count;
}

void TrayRecorder::RestartShell() {
    {
        std::lock_guard lock(mutex_);
        // Cleared before the broadcast, or programs adding their icons again would be refused as
        // duplicates.
        icons_.clear();
    }
    BroadcastTaskbarCreated();
}

void TrayRecorder::BroadcastTaskbarCreated() {
    // Registering the same string yields the same message number in every process. Posting returns
    // without waiting for the receivers.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

}  // namespace quorvex::winebed

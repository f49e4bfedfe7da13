#include "calendar_journal.h"

#include "unique_handle.h"

#include <windows.h>

#include <charconv>

namespace quorvex::winebed {
namespace {

std::string ReadWholeFile(const std::wstring& path) {
    const win32::UniqueKernelHandle file = win32::OwnFileHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    std::string content;
    char buffer[8192];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
    return content;
}

template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const auto end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc{} && result.ptr == end;
}

}  // namespace

std::optional<std::string> JournalEntry::Field(std::string_view name) const {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return std::nullopt;
}

bool JournalEntry::Is(std::string_view eventName,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> with) const {
    if (event != eventName) return false;
    for (const auto& [name, value] : with) {
        const auto actual = Field(name);
        if (!actual || *actual != value) return false;
    }
    return true;
}

std::optional<JournalEntry> ParseJournalLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    JournalEntry entry;
    entry.line = std::string(line);
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const auto space = line.find(' ');
        const auto word = line.substr(0, space);
        if (!word.empty()) words.push_back(word);
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    if (words.size() < 4) return std::nullopt;
    const auto value = [&](std::size_t i, std::string_view name) -> std::optional<std::string_view> {
        if (words[i].substr(0, name.size() + 1) != std::string(name) + "=") return std::nullopt;
        return words[i].substr(name.size() + 1);
    };
    const auto t = value(0, "t");
    const auto pid = value(1, "pid");
    const auto obj = value(2, "obj");
    if (!t || !pid || !obj || !ParseNumber(*t, entry.t) || !ParseNumber(*pid, entry.pid)) return std::nullopt;
    entry.obj = std::string(*obj);
    if (words[3].find('=') != std::string_view::npos) return std::nullopt;
    entry.event = std::string(words[3]);
    for (std::size_t i = 4; i < words.size(); ++i) {
        const auto equals = words[i].find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        entry.fields.emplace_back(std::string(words[i].substr(0, equals)), std::string(words[i].substr(equals + 1)));
    }
    return entry;
}

std::vector<JournalEntry> JournalReader::Entries() const {
    const std::string content = ReadWholeFile(path_);
    std::vector<JournalEntry> entries;
    std::size_t start = 0;
    for (;;) {
        const auto end = content.find('\n', start);
        if (end == std::string::npos) break;  // no newline yet: still being written
        if (auto entry = ParseJournalLine(std::string_view(content).substr(start, end - start)))
            entries.push_back(std::move(*entry));
        start = end + 1;
    }
    return entries;
}

std::size_t JournalReader::Count(std::string_view event) const {
    std::size_t count = 0;
    for (const auto& entry : Entries()) count += entry.event == event;
    return count;
}

std::optional<JournalEntry> JournalReader::WaitFor(const std::function<bool(const JournalEntry&)>& match,
                                             std::size_t from, milliseconds deadline) const {
    std::optional<JournalEntry> found;
    WaitUntil(
        [&] {
            const auto entries = Entries();
            for (std::size_t i = from; i < entries.size(); ++i) {
                if (match(entries[i])) {
                    found = entries[i];
                    return true;
                }
            }
            return false;
        },
        deadline, milliseconds{20});
    return found;
}

std::optional<JournalEntry> JournalReader::WaitFor(std::string_view event, std::size_t from, milliseconds deadline) const {
    return WaitFor([&](const JournalEntry& entry) { return entry.event == event; }, from, deadline);
}

bool JournalReader::Clear() const {
    return DeleteFileW(path_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::wstring NewJournalPath(const std::wstring& stem) {
    static LONG counter = 0;
    wchar_t directory[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
    std::wstring path(directory, length);
    path += stem + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(InterlockedIncrement(&counter)) + L".journal";
    DeleteFileW(path.c_str());
    return path;
}

}  // namespace quorvex::winebed

// The substitute calendar application's journal (the file named by QVX_JOURNAL): one line per
// event, "t=<ms> pid=<pid> obj=<id> <Event>[ name=value]...".
#pragma once

#include "wait_until.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvex::winebed {

struct JournalEntry {
    std::uint64_t t = 0;
    std::uint32_t pid = 0;
    std::string obj;
    std::string event;
    std::vector<std::pair<std::string, std::string>> fields;  // in the order written
    std::string line;

    std::optional<std::string> Field(std::string_view name) const;
    // True when the entry is `event` and has every given field with the given value.
    bool Is(std::string_view eventName,
            std::initializer_list<std::pair<std::string_view, std::string_view>> with = {}) const;
};

std::optional<JournalEntry> ParseJournalLine(std::string_view line);

class JournalReader {
public:
    explicit JournalReader(std::wstring path) : path_(std::move(path)) {}
    const std::wstring& Path() const { return path_; }

    // Every complete line written so far (a line still being written is left out); a missing
    // file has none. Lines that do not parse are left out too.
    std::vector<JournalEntry> Entries() const;
    std::size_t Count(std::string_view event) const;
    // The first entry at or after index `from` that matches.
    std::optional<JournalEntry> WaitFor(const std::function<bool(const JournalEntry&)>& match,
                                        std::size_t from = 0, milliseconds deadline = kDefaultDeadline) const;
    std::optional<JournalEntry> WaitFor(std::string_view event, std::size_t from = 0,
                                        milliseconds deadline = kDefaultDeadline) const;
    // Removes the file (for a fresh start).
    bool Clear() const;

private:
    std::wstring path_;
};

// A fresh journal path in the temporary directory, unique to this process and call.
std::wstring NewJournalPath(const std::wstring& stem);

}  // namespace quorvex::winebed

// Parsing the substitute calendar application's journal.
#include "check.h"
#include "calendar_journal.h"

#include <windows.h>

#include <string>

using namespace quorvex::winebed;

QVX_TEST(journal_lines_parse_or_are_rejected) {
    const struct {
        const char* line;
        bool parses;
        unsigned pid;
        const char* event;
        const char* field;
        const char* value;
    } cases[] = {
        {"t=1234 pid=56 obj=0 ServerStart", true, 56, "ServerStart", nullptr, nullptr},
        {"t=1234 pid=56 obj=2 ShowCalendar trigger=1 flag=-1", true, 56, "ShowCalendar", "flag", "-1"},
        {"t=1234 pid=56 obj=3 AboutBox about=4\r", true, 56, "AboutBox", "about", "4"},
        {"t=9 pid=1 obj=1 ServerExit reason=close", true, 1, "ServerExit", "reason", "close"},
        {"t=x pid=56 obj=0 ServerStart", false, 0, "", nullptr, nullptr},
        {"pid=56 t=1 obj=0 ServerStart", false, 0, "", nullptr, nullptr},
        {"t=1 pid=56 obj=0", false, 0, "", nullptr, nullptr},
        {"t=1 pid=56 obj=0 Show stray", false, 0, "", nullptr, nullptr},
        {"", false, 0, "", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Note(c.line);
        const auto entry = ParseJournalLine(c.line);
        if (!CHECK_EQ(entry.has_value(), c.parses) || !entry) continue;
        CHECK_EQ(entry->event, std::string(c.event));
        CHECK_EQ(entry->pid, c.pid);
        if (c.field) CHECK_EQ(entry->Field(c.field), std::optional<std::string>(c.value));
    }
}

QVX_TEST(journal_reads_complete_lines_only) {
    JournalReader journal(NewJournalPath(L"selftest"));
    CHECK(journal.Entries().empty());
    const std::string content =
        "t=1 pid=7 obj=1 ObjectCreated\n"
        "t=2 pid=7 obj=1 ShowCalendar trigger=1 flag=-1\n"
        "t=3 pid=7 obj=1 Atta";  // still being written
    HANDLE file = CreateFileW(journal.Path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);

    const auto entries = journal.Entries();
    REQUIRE_EQ(entries.size(), std::size_t{2});
    CHECK(entries[1].Is("ShowCalendar", {{"trigger", "1"}, {"flag", "-1"}}));
    CHECK(!entries[1].Is("ShowCalendar", {{"trigger", "2"}}));
    CHECK_EQ(journal.Count("ObjectCreated"), std::size_t{1});
    CHECK(journal.WaitFor("ShowCalendar", 0, milliseconds{0}).has_value());
    CHECK(!journal.WaitFor("ShowCalendar", 2, milliseconds{0}).has_value());
    CHECK(journal.Clear());
    CHECK(journal.Entries().empty());
}

// The calendar application (here the substitute, registered in the prefix) end to end as its
// COM clients see it: no running object at first; a client starts the server and every method
// reaches it through the type-library marshaler with its arguments; a second client process
// finds the running object; the server exits once the last client is gone.
#include "calendar_ids.h"
#include "qvx_testbed.h"
#include "wide_text.h"

#include <quorvex.h>

#include <oleauto.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace quorvex::winebed;
using quorvex::win32::ComApartment;
using quorvex::win32::ComPtr;

namespace {

const wchar_t* const kProgId = quorvex::win32::AsWide(quorvex::kCalendarProgId);
const std::vector<std::wstring> kOptionKeys = {quorvex::win32::AsWide(quorvex::kKeyOptionCtrlShiftC),
                                               quorvex::win32::AsWide(quorvex::kKeyOptionWindowsC),
                                               quorvex::win32::AsWide(quorvex::kKeyCheckShowInSystemTray)};

std::wstring ThisProgram() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Leaves no server behind, whatever the test did.
struct ServersClosedAtEnd {
    ~ServersClosedAtEnd() { CloseSubstituteServers(); }
};

// The second client: finds the running object and calls it once. Exit code 0 when all worked,
// else the step that failed.
int SecondClient() {
    ComApartment apartment;
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(kProgId, &clsid))) return 10;
    ComPtr<IUnknown> running;
    if (FAILED(GetActiveObject(clsid, nullptr, running.Put()))) return 11;
    ComPtr<IQuorvexCalendar> calendar;
    if (FAILED(running->QueryInterface(IID_IQuorvexCalendar, calendar.PutVoid()))) return 12;
    LONG trigger = 2;
    VARIANT_BOOL flag = VARIANT_FALSE;
    if (FAILED(calendar->ShowCalendar(&trigger, &flag))) return 13;
    return 0;
}

// True when the entries hold matches for every step, in this order (others may come between).
bool InOrder(const std::vector<JournalEntry>& entries, const std::vector<std::function<bool(const JournalEntry&)>>& steps) {
    std::size_t step = 0;
    for (const auto& entry : entries)
        if (step < steps.size() && steps[step](entry)) ++step;
    if (step < steps.size()) Note("journal step " + std::to_string(step) + " is missing");
    return step == steps.size();
}

}  // namespace

QVX_TEST(no_running_object_until_a_client_starts_the_server) {
    REQUIRE(CloseSubstituteServers());
    ComApartment apartment;
    CLSID clsid{};
    REQUIRE_EQ(CLSIDFromProgID(kProgId, &clsid), S_OK);
    CHECK(IsEqualCLSID(clsid, CLSID_Quorvex));
    ComPtr<IUnknown> running;
    CHECK_EQ(GetActiveObject(clsid, nullptr, running.Put()), MK_E_UNAVAILABLE);
    CHECK(FindSubstituteServers().empty());
}

QVX_TEST(every_method_reaches_the_server_and_a_second_client_finds_it) {
    ServersClosedAtEnd closeServers;
    REQUIRE(CloseSubstituteServers());
    for (const auto& key : kOptionKeys) DeleteCalendarOption(key);

    // A server started by COM inherits its client's environment.
    JournalReader journal(NewJournalPath(L"smoke"));
    SetEnvironmentVariableW(L"QVX_JOURNAL", journal.Path().c_str());
    SetEnvironmentVariableW(L"QVX_AUTO_DIALOGS", L"1");
    SetEnvironmentVariableW(L"QVX_OPTIONS", L"OptionCtrlShiftC=False;OptionWindowsC=True;CheckShowInSystemTray=1");

    {
        ComApartment apartment;
        CLSID clsid{};
        REQUIRE_EQ(CLSIDFromProgID(kProgId, &clsid), S_OK);
        ComPtr<IQuorvexCalendar> calendar;
        REQUIRE_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IQuorvexCalendar, calendar.PutVoid()), S_OK);

        LONG trigger = 1;
        VARIANT_BOOL flag = VARIANT_TRUE;
        CHECK_EQ(calendar->ShowCalendar(&trigger, &flag), S_OK);
        CHECK_EQ(trigger, LONG{1});  // handed back unchanged
        CHECK_EQ(flag, VARIANT_BOOL{VARIANT_TRUE});
        const auto shown = WaitForTopWindow(kCalendarWindowTitle);
        if (CHECK(shown.has_value())) CHECK(shown->visible);

        CHECK_EQ(calendar->Attach(), S_OK);
        CHECK_EQ(calendar->Detach(), S_OK);
        ComPtr<IQuorvexAboutBox> about;
        CHECK_EQ(calendar->AboutBox(about.Put()), S_OK);
        if (CHECK(static_cast<bool>(about))) CHECK_EQ(about->Show(), S_OK);
        short options = 0;
        CHECK_EQ(calendar->ShowOptions(&options), S_OK);
        CHECK_EQ(options, short{-1});

        auto second = ChildProcess::Launch(ThisProgram(), {L"--second-client"});
        CHECK(second.WaitForExit());
        CHECK_EQ(second.ExitCode(), std::optional<DWORD>(0));
    }
    // Every reference released: the server goes by itself.
    const auto exit = journal.WaitFor("ServerExit");
    REQUIRE(exit.has_value());
    CHECK_EQ(exit->Field("reason"), std::optional<std::string>("lastclient"));

    const auto entries = journal.Entries();
    for (const auto& entry : entries) Note(entry.line);
    const auto start = journal.WaitFor("ServerStart", 0, milliseconds{0});
    REQUIRE(start.has_value());
    CHECK(start->pid != GetCurrentProcessId());
    CHECK_EQ(start->Field("mode"), std::optional<std::string>("embedding"));
    const auto created = journal.WaitFor("ObjectCreated", 0, milliseconds{0});
    REQUIRE(created.has_value());
    const std::string object = created->obj;
    const auto aboutCall = journal.WaitFor("AboutBox", 0, milliseconds{0});
    REQUIRE(aboutCall.has_value());
    const std::string aboutObject = aboutCall->Field("about").value_or("?");
    CHECK(aboutObject != object);

    const auto on = [&](std::string_view event, std::string obj,
                        std::vector<std::pair<std::string, std::string>> fields = {}) {
        return [=](const JournalEntry& entry) {
            if (entry.event != event || entry.obj != obj || entry.pid != start->pid) return false;
            for (const auto& [name, value] : fields)
                if (entry.Field(name) != value) return false;
            return true;
        };
    };
    CHECK(InOrder(entries, {
                               on("ServerStart", "0"),
                               on("ObjectCreated", object),
                               on("RunningObject", object),
                               on("ShowCalendar", object, {{"trigger", "1"}, {"flag", "-1"}}),
                               on("Attach", object),
                               on("Detach", object),
                               on("AboutBox", object, {{"about", aboutObject}}),
                               on("Show", aboutObject),
                               on("ShowOptions", object),
                               on("ShowCalendar", object, {{"trigger", "2"}, {"flag", "0"}}),  // the second client
                               on("ServerExit", "0"),
                           }));
    CHECK_EQ(journal.Count("ServerStart"), std::size_t{1});
    CHECK_EQ(journal.Count("ShowCalendar"), std::size_t{2});

    // With QVX_AUTO_DIALOGS, ShowOptions stored the options as given.
    CHECK_EQ(ReadCalendarOption(L"OptionCtrlShiftC"), std::optional<std::wstring>(L"False"));
    CHECK_EQ(ReadCalendarOption(L"OptionWindowsC"), std::optional<std::wstring>(L"True"));
    CHECK_EQ(ReadCalendarOption(L"CheckShowInSystemTray"), std::optional<std::wstring>(L"1"));
    for (const auto& key : kOptionKeys) DeleteCalendarOption(key);
    CHECK(WaitUntil([] { return FindSubstituteServers().empty(); }));
}

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--second-client") == 0) return SecondClient();
    return RunTests(argc, argv);
}

// Hostile settings: each option written as every registry type and in odd shapes, and the
// options' key present but unreadable. Seen from outside only: the tooltip's wording, what a
// start with the C switch does, and which shortcut works.
#include "hostile.h"

#include <aclapi.h>

using namespace quorvex::winebed;

namespace {

// How the program takes a value: read as on, read as off, or not a value it can read.
enum class Reads { On, Off, Unusable };

struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    Reads reads;
};

std::vector<BYTE> Dword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

std::vector<Case> Cases() {
    std::wstring long64k(32767, L'0');
    long64k += L'1';  // the number 1, 64 KiB of text
    return {
        {"REG_SZ 1", REG_SZ, Utf16Bytes(L"1"), Reads::On},
        {"REG_EXPAND_SZ 1", REG_EXPAND_SZ, Utf16Bytes(L"1"), Reads::On},
        {"REG_MULTI_SZ 1", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"1\0", 2)), Reads::Unusable},
        {"REG_DWORD 1", REG_DWORD, Dword(1), Reads::On},
        {"REG_DWORD 0", REG_DWORD, Dword(0), Reads::Off},
        {"REG_QWORD 1", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, Reads::Unusable},
        {"REG_BINARY 1", REG_BINARY, Utf16Bytes(L"1"), Reads::Unusable},
        {"REG_NONE 1", REG_NONE, Utf16Bytes(L"1"), Reads::Unusable},
        {"empty", REG_SZ, Utf16Bytes(L""), Reads::Unusable},
        {"64 KiB", REG_SZ, Utf16Bytes(long64k), Reads::Unusable},
        {"embedded NUL", REG_SZ, Utf16Bytes(std::wstring(L"1\0" L"0", 3)), Reads::On},
        {"Arabic-Indic one", REG_SZ, Utf16Bytes(L"\x0661"), Reads::Unusable},
        {"fullwidth one", REG_SZ, Utf16Bytes(L"\xFF11"), Reads::Unusable},
        {"blanks around", REG_SZ, Utf16Bytes(L" \t1 \t"), Reads::On},
        {"10e-1", REG_SZ, Utf16Bytes(L"10e-1"), Reads::On},
        {"0E+5", REG_SZ, Utf16Bytes(L"0E+5"), Reads::Off},
        {"1e999", REG_SZ, Utf16Bytes(L"1e999"), Reads::Unusable},
    };
}

const wchar_t* const kKeys[] = {L"OptionCtrlShiftC", L"OptionWindowsC", L"CheckShowInSystemTray"};

std::wstring TipNaming(Reads ctrlShiftC) {
    return ctrlShiftC == Reads::Off ? L"Quorvex Quick Launch and hotkey listener (Windows Key-C)" : kTip;
}

// A calendar application started by the user for the whole table: every start of the listener
// connects at once instead of starting a server.
struct UsersCalendar {
    ChildProcess process;
    explicit UsersCalendar(const ProgramFixture& f)
        : process(StartUsersCalendar(f)) {
        f.CalendarJournal().WaitFor("RunningObject");
    }
    ~UsersCalendar() { CloseSubstituteServers(); }
};

// What the three values, all read as `reads`, show from outside.
// Starts a copy and waits for its icon and its connection.
ChildProcess& StartConnected(ProgramFixture& f, const std::vector<std::wstring>& args, std::optional<TrayIcon>& icon) {
    const std::size_t attached = f.CalendarJournal().Count("Attach");
    ChildProcess& copy = f.Start(args);
    icon = f.WaitForIcon(copy);
    if (icon) WaitUntil([&] { return f.CalendarJournal().Count("Attach") > attached; });
    return copy;
}

// What the three values, all read as `reads`, show from outside.
void CheckOutcome(ProgramFixture& f, Reads reads) {
    std::optional<TrayIcon> icon;
    if (reads == Reads::On) {
        // The C switch keeps the listener: the tray setting reads exactly 1.
        ChildProcess& withC = StartConnected(f, {L"/c"}, icon);
        REQUIRE(icon.has_value());
        CHECK_EQ(icon->tip, TipNaming(reads));
        CHECK(KeysReachCalendar(f, kCtrlShiftC, true));
        CHECK(f.CloseCopy(withC));
        // Windows+C in a copy of its own: the 2-second throttle would hide it in the first.
        ChildProcess& copy = StartConnected(f, {}, icon);
        REQUIRE(icon.has_value());
        CHECK(KeysReachCalendar(f, kWinC, true));
        CHECK(f.CloseCopy(copy));
        return;
    }
    ChildProcess& withC = f.Start({L"/c"});
    CHECK(withC.WaitForExit());
    CHECK(f.Tray().Icons().empty());
    ChildProcess& copy = StartConnected(f, {}, icon);
    REQUIRE(icon.has_value());
    CHECK_EQ(icon->tip, TipNaming(reads));
    CHECK(!KeysReachCalendar(f, kCtrlShiftC, false));
    CHECK(!KeysReachCalendar(f, kWinC, false));
    CHECK(f.CloseCopy(copy));
}

}  // namespace

QVX_TEST(each_option_as_every_type_and_shape_reads_by_the_conversion_rules, 4) {
    for (const Case& c : Share(Cases())) {
        Note(c.name);
        ProgramFixture f;
        UsersCalendar calendar(f);
        for (const wchar_t* key : kKeys) REQUIRE(WriteRawCalendarOption(key, c.type, c.data));
        CheckOutcome(f, c.reads);
    }
}

namespace {

// The options' key with a DACL that lets nobody read it; the DACL is put back at the end.
class UnreadableOptions {
public:
    UnreadableOptions() {
        for (const wchar_t* key : kKeys) WriteCalendarOption(key, L"1");
        ok_ = SetDacl(KEY_SET_VALUE | DELETE | READ_CONTROL | WRITE_DAC);
    }
    ~UnreadableOptions() { SetDacl(KEY_ALL_ACCESS); }
    bool Ok() const { return ok_; }

private:
    static bool SetDacl(DWORD everyoneMay) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\Quorvex\\FormCalOptions", 0,
                          WRITE_DAC, &key) != ERROR_SUCCESS)
            return false;
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
        EXPLICIT_ACCESSW access{};
        access.grfAccessPermissions = everyoneMay;
        access.grfAccessMode = SET_ACCESS;
        access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
        PACL acl = nullptr;
        bool ok = SetEntriesInAclW(1, &access, nullptr, &acl) == ERROR_SUCCESS &&
                  SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
        if (acl) LocalFree(acl);
        FreeSid(everyone);
        RegCloseKey(key);
        return ok;
    }
    bool ok_ = false;
};

}  // namespace

QVX_TEST(options_that_cannot_be_read_count_as_failed_not_as_missing) {
    ProgramFixture f;
    UsersCalendar calendar(f);
    UnreadableOptions unreadable;
    REQUIRE(unreadable.Ok());
    REQUIRE(!ReadCalendarOption(L"OptionCtrlShiftC").has_value());
    // Missing values would give a full start with Ctrl+Shift+C live; unreadable ones leave the
    // tray setting off and both switches as they were at start (off).
    CheckOutcome(f, Reads::Unusable);
}

int main(int argc, char** argv) { return RunTests(argc, argv); }

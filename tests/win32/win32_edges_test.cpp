// The Win32 layer at the edges of its input: the cases the program's own runs never reach, each
// one a fault that the end-to-end tests would let through.
#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include <quorvex.h>

#include "check.h"
#include "program_windows.h"
#include "foreground_title.h"
#include "foreground_window.h"
#include "form_quorv_caller.h"
#include "form_window.h"
#include "process_environment.h"
#include "registry_settings.h"
#include "settings_store.h"
#include "text_conversion.h"
#include "tray_window.h"

namespace {

using namespace quorvex;

using Windows = win32_tests::ProgramWindows;

QVX_TEST(only_menu_commands_reach_the_tray_control) {
    Windows w;
    const HWND control = w.trayWindow.Handle();
    REQUIRE(control != nullptr);
    // "Options..." (command 2) asks for a calendar at once. The same low word from an
    // accelerator (high word 1) or a control's notification is no menu command, and neither
    // are the numbers next to the menu's.
    const WPARAM options = MAKEWPARAM(2, 0);
    for (const WPARAM notMenu : {MAKEWPARAM(2, 1), MAKEWPARAM(2, 0x300), MAKEWPARAM(0, 0), MAKEWPARAM(5, 0)}) {
        SendMessageW(control, WM_COMMAND, notMenu, 0);
        CHECK_EQ(w.calendars.asked, 0);
    }
    SendMessageW(control, WM_COMMAND, options, 0);
    CHECK_EQ(w.calendars.asked, 1);
}

QVX_TEST(the_tray_control_keeps_the_size_of_its_picture) {
    Windows w;
    const HWND control = w.trayWindow.Handle();
    REQUIRE(control != nullptr);
    const auto size = [&] {
        RECT place{};
        GetWindowRect(control, &place);
        return std::pair<long, long>(place.right - place.left, place.bottom - place.top);
    };
    const std::pair<long, long> picture(AxTrayCtl::kImage1Size, AxTrayCtl::kImage1Size);
    CHECK(size() == picture);
    SetWindowPos(control, nullptr, 0, 0, 100, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CHECK(size() == picture);
}

QVX_TEST(a_long_foreground_title_is_read_up_to_its_259th_character) {
    win32::ForegroundTitle title;
    winebed::FrontWindow front(std::wstring(300, L'x'));
    REQUIRE(front.BringToFront());
    CHECK(title.ForegroundWindowTitle() == std::u16string(259, u'x'));
}

QVX_TEST(ansi_text_of_one_character_converts_both_ways) {
    CHECK(win32::ToAnsi(u"C") == "C");
    CHECK(win32::FromAnsi("C") == u"C");
    CHECK(win32::ToAnsi(u"\u00e9") == "\xe9");
    CHECK(win32::FromAnsi("\xe9") == u"\u00e9");
}

QVX_TEST(the_single_byte_system_code_page_has_no_lead_bytes) {
    // The tip is cut by characters in a double-byte code page; in Wine's 1252 every byte is one.
    Windows w;
    REQUIRE_EQ(GetACP(), 1252u);
    int lead = 0;
    for (int byte = 0; byte < 256; ++byte) lead += w.trayWindow.IsLeadByte(static_cast<unsigned char>(byte)) ? 1 : 0;
    CHECK_EQ(lead, 0);
}

constexpr wchar_t kApp[] = L"QuorvexEdgesTest";
constexpr wchar_t kSection[] = L"Section";
constexpr wchar_t kSectionPath[] = L"Software\\VB and VBA Program Settings\\QuorvexEdgesTest\\Section";

void StoreRaw(const wchar_t* name, const std::wstring& text, DWORD bytes) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSectionPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    REQUIRE(key != nullptr);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
    RegCloseKey(key);
}

// The longest value read: 2,047 characters and the terminating NUL (longer ones the layer's own
// test covers).
QVX_TEST(an_option_of_4096_bytes_is_read) {
    const std::wstring text(2047, L'7');
    StoreRaw(L"AtLimit", text, 4096);
    const SettingText atLimit = win32::ReadStoredText(kApp, kSection, L"AtLimit");
    CHECK(atLimit.state == SettingText::State::Text);
    CHECK(atLimit.text == std::u16string(2047, u'7'));
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\QuorvexEdgesTest");
}

// A copy of this program started as a child writes what it finds (main below): its folder, or
// the arguments the main window reads from its command line.
constexpr wchar_t kChildAsk[] = L"QVX_EDGES_ASK";
constexpr wchar_t kChildAnswer[] = L"QVX_EDGES_ANSWER";

std::wstring OwnPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return self;
}

std::wstring ReadAnswer(const std::wstring& path) {
    wchar_t text[512] = {};
    DWORD read = 0;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"(no answer)";
    ReadFile(file, text, sizeof text - sizeof(wchar_t), &read, nullptr);
    CloseHandle(file);
    DeleteFileW(path.c_str());
    return text;
}

// Runs `exe` with exactly `commandLine`, asking it `question`; its answer.
std::wstring AskChild(const std::wstring& exe, std::wstring commandLine, const wchar_t* question) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring answer = std::wstring(temp) + L"qvx_edges_answer.txt";
    DeleteFileW(answer.c_str());
    SetEnvironmentVariableW(kChildAsk, question);
    SetEnvironmentVariableW(kChildAnswer, answer.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &started);
    SetEnvironmentVariableW(kChildAsk, nullptr);
    SetEnvironmentVariableW(kChildAnswer, nullptr);
    if (!ok) return L"(not started)";
    const bool ended = WaitForSingleObject(started.hProcess, 60000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return ended ? ReadAnswer(answer) : L"(hung)";
}

QVX_TEST(a_program_at_the_root_of_a_drive_has_the_root_as_its_folder) {
    const std::wstring copy = L"C:\\qvx_edges_at_root.exe";
    REQUIRE(CopyFileW(OwnPath().c_str(), copy.c_str(), FALSE));
    CHECK(AskChild(copy, copy, L"folder") == L"C:\\");
    DeleteFileW(copy.c_str());
}

// The shell, a shortcut and the Run value start the program with its name in quotes.
QVX_TEST(the_arguments_follow_the_programs_name_quoted_or_not) {
    const std::wstring exe = OwnPath();
    REQUIRE(exe.find_first_of(L" \t\"") == std::wstring::npos);
    const struct {
        std::wstring commandLine;
        std::wstring arguments;
    } rows[] = {
        {L"\"" + exe + L"\" /c", L"/c"},
        {L"\"" + exe + L"\"  \t/q  /c ", L"/q  /c "},
        {L"\"" + exe + L"\"/c", L"/c"},
        {L"\"" + exe + L"\"", L""},
        {exe + L" /c", L"/c"},
        {exe + L"\t/q", L"/q"},
        {exe, L""},
    };
    for (const auto& row : rows) {
        winebed::Note(row.commandLine);
        CHECK(AskChild(exe, row.commandLine, L"arguments") == row.arguments);
    }
}

int Answer(const std::wstring& question, const std::wstring& path) {
    std::wstring text;
    if (question == L"folder") {
        text = win32::ExecutableFolder();
    } else {
        Windows w;
        const std::u16string arguments = w.main.CommandLineArguments();
        text.assign(arguments.begin(), arguments.end());
    }
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.c_str(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
                              nullptr);
    CloseHandle(file);
    return ok ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto question = quorvex::win32::EnvironmentValue(kChildAsk))
        return Answer(*question, quorvex::win32::EnvironmentValue(kChildAnswer).value_or(L""));
    return quorvex::winebed::RunTests(argc, argv);
}

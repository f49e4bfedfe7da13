// The start-up through the real FormQuorvCaller::Load with the recording fakes: any command
// line, the tray setting missing, unreadable or any text, with and without a running copy.
// C anywhere (any case) with the tray setting not exactly 1 asks the running copy to close;
// otherwise a running copy means the notice (none with Q) and an exit; else the full start.
#include "fakes.h"
#include "fuzz_input.h"

namespace {

using quorvex::fakes::Printable;
using Lines = std::vector<std::string>;

std::string Joined(const Lines& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : " | ") + line;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvex::fuzz::Input input(data, size);
    const std::uint8_t mode = input.Byte();
    const std::u16string trayValue = input.CountedText();
    const std::u16string arguments = input.Text();

    quorvex::fakes::Program p;
    p.formPlatform.arguments = arguments;
    p.formPlatform.otherCopy = (mode & 4) != 0;
    p.formPlatform.otherWindow = (mode & 8) != 0 ? 77 : 0;
    p.formPlatform.files[u"C:\\Tools\\icons\\quorvex17.ico"] = 17;
    const std::u16string key(quorvex::kKeyCheckShowInSystemTray);
    bool trayOn = true;
    switch (mode & 3) {
        case 0: break;
        case 1: p.settings.SetUnconvertible(key), trayOn = false; break;
        default: p.settings.Set(key, trayValue), trayOn = quorvex::fuzz::ReferenceNumber(trayValue) == 1.0; break;
    }
    p.form.Load();

    const auto has = [&](char16_t lower) {
        return arguments.find(lower) != std::u16string::npos ||
               arguments.find(static_cast<char16_t>(lower - 0x20)) != std::u16string::npos;
    };
    Lines expected;
    if (has(u'c') && !trayOn) {
        expected = {"FindOtherWindow(FormQuorvCaller)"};
        if (p.formPlatform.otherWindow != 0) expected.push_back("PostMessage(77,WM_CLOSE)");
        expected.insert(expected.end(), {"HideMainWindow", "UnloadMainWindow"});
    } else if (p.formPlatform.otherCopy) {
        expected = {"AnotherCopyRunning"};
        if (!has(u'q'))
            expected.push_back("MessageBox(Quorvex in the System Tray is already running.|Quorv_HotKeyAndSysTray)");
        expected.push_back("UnloadMainWindow");
    } else {
        expected = {"AnotherCopyRunning",         "LoadPicture(C:\\Tools\\icons\\quorvex17.ico)",
                    "RestartTimer(110)",          "SetMenuCaption(Show Calendar\tCtrl-Shift-C)",
                    "Shell_NotifyIcon(NIM_ADD)",  "GetRunningCalendar->none",
                    "CreateCalendar->calendar1",  "calendar1.Attach"};
    }
    QVX_RULE(p.log == expected, "the start follows the switches, the tray setting and the running copy",
             "arguments \"" + Printable(arguments) + "\", tray setting " + std::to_string(mode & 3) + " \"" +
                 Printable(trayValue) + "\", running copy " + std::to_string(p.formPlatform.otherCopy) + ": " +
                 Joined(p.log) + "; expected " + Joined(expected));
    return 0;
}

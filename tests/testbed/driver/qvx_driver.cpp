// qvx_driver: the test bed's driver from the command line, for trying things by hand and for
// screenshots. Run it under Wine in the test bed's prefix (eval "$(winebed.sh env)").
#include "qvx_testbed.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace quorvex::winebed;

namespace {

constexpr char kUsage[] =
    "usage: qvx_driver <command> [arguments]\n"
    "  tray [--seconds N] [--forward] [--refuse-adds] [--ascii] [-- PROGRAM [ARGS...]]\n"
    "      act as the taskbar and print every icon record; with PROGRAM, start it and run until it\n"
    "      exits (or is ended after --seconds), else for N seconds (60). --forward also shows the\n"
    "      icons in Wine's tray; --ascii draws each icon.\n"
    "  windows [PID]                       list top-level windows, hidden ones too\n"
    "  find TITLE [SECONDS]                wait for a top-level window and describe it\n"
    "  close TITLE                         post WM_CLOSE to it\n"
    "  msgbox CAPTION [press ID | escape]  wait for a message box, print it, answer it\n"
    "  click OWNER UID CALLBACK MOUSE...   post tray callbacks (MOUSE: lbuttonup, rbuttonup, ...)\n"
    "  menu [choose TEXT | index N | dismiss] [click OWNER UID CALLBACK]\n"
    "      wait for the next popup menu (after a right click on the icon when given), print it, act\n"
    "  menu-escape                         close the popup menu open now (Escape)\n"
    "  keys COMBO [HOLD_MS]                e.g. ctrl+shift+c 400\n"
    "  foreground TITLE [SECONDS]          show a window with this title in front\n"
    "  option-get KEY | option-set KEY VALUE | option-del KEY\n"
    "  journal FILE                        print a substitute journal, one parsed entry a line\n"
    "  taskbar-created                     broadcast TaskbarCreated\n"
    "  close-substitutes                   ask running substitute servers to exit\n";

void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Hex(unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

unsigned long long Number(const char* text) {
    return std::strtoull(text, nullptr, 0);
}

const char* MessageName(std::uint32_t message) {
    switch (message) {
        case NIM_ADD: return "NIM_ADD";
        case NIM_MODIFY: return "NIM_MODIFY";
        case NIM_DELETE: return "NIM_DELETE";
        case NIM_SETFOCUS: return "NIM_SETFOCUS";
        case NIM_SETVERSION: return "NIM_SETVERSION";
        default: return "NIM_?";
    }
}

void PrintEvent(const TrayEvent& event, bool ascii) {
    const auto& r = event.record;
    std::ostringstream line;
    line << "#" << event.index << " " << MessageName(r.message) << " owner=" << Hex(r.owner) << " id=" << r.id
         << " flags=" << Hex(r.flags) << " callback=" << Hex(r.callbackMessage) << " tip=\"" << Narrow(r.tip) << "\"";
    if (r.icon) line << " icon=" << r.icon->width << "x" << r.icon->height << "x" << r.icon->bitsPerPixel;
    line << " size=" << event.rawSize << " reply=" << (event.reply ? "TRUE" : "FALSE");
    if (!event.decodeError.empty()) line << " error=\"" << event.decodeError << "\"";
    Print(line.str());
    if (ascii && r.icon) {
        for (std::uint32_t y = 0; y < r.icon->height; ++y) {
            std::string row = "    ";
            for (std::uint32_t x = 0; x < r.icon->width; ++x) {
                const std::uint32_t pixel = r.icon->Pixel(x, y);
                const bool dark = ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) < 384;
                row += r.icon->Transparent(x, y) ? '.' : dark ? '#' : 'o';
            }
            Print(row);
        }
    }
}

void PrintWindow(const WindowInfo& w) {
    Print(Hex(reinterpret_cast<ULONG_PTR>(w.window)) + " pid=" + std::to_string(w.pid) + " class=\"" +
          Narrow(w.className) + "\" title=\"" + Narrow(w.title) + "\" style=" + Hex(w.style) +
          " exstyle=" + Hex(w.exStyle) + (w.visible ? " visible" : " hidden") + (w.enabled ? "" : " disabled") +
          " owner=" + Hex(reinterpret_cast<ULONG_PTR>(w.owner)));
}

UINT MouseMessage(const std::string& name) {
    static const struct {
        const char* name;
        UINT message;
    } names[] = {
        {"mousemove", WM_MOUSEMOVE},         {"lbuttondown", WM_LBUTTONDOWN}, {"lbuttonup", WM_LBUTTONUP},
        {"lbuttondblclk", WM_LBUTTONDBLCLK}, {"rbuttondown", WM_RBUTTONDOWN}, {"rbuttonup", WM_RBUTTONUP},
        {"rbuttondblclk", WM_RBUTTONDBLCLK}, {"mbuttondown", WM_MBUTTONDOWN}, {"mbuttonup", WM_MBUTTONUP},
        {"contextmenu", WM_CONTEXTMENU},
    };
    for (const auto& entry : names)
        if (name == entry.name) return entry.message;
    return static_cast<UINT>(Number(name.c_str()));
}

HWND WindowFromText(const char* text) {
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(Number(text)));
}

int Tray(const std::vector<std::string>& args) {
    TrayRecorder::Options options;
    int seconds = 60;
    bool secondsGiven = false;
    bool ascii = false;
    bool refuse = false;
    std::vector<std::wstring> program;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size()) {
            seconds = std::atoi(args[++i].c_str());
            secondsGiven = true;
        }
        else if (args[i] == "--forward") options.forwardToWineTray = true;
        else if (args[i] == "--refuse-adds") refuse = true;
        else if (args[i] == "--ascii") ascii = true;
        else if (args[i] == "--") {
            for (++i; i < args.size(); ++i) program.push_back(Widen(args[i]));
        } else {
            Print(kUsage);
            return 2;
        }
    }
    TrayRecorder recorder(options);
    recorder.RefuseAdds(refuse);
    Print(std::string("tray window ") + Hex(reinterpret_cast<ULONG_PTR>(recorder.Window())) +
          (recorder.IsFirstTrayWindow() ? " (first)" : " (NOT the first Shell_TrayWnd)"));
    std::optional<ChildProcess> child;
    if (!program.empty()) {
        child = ChildProcess::Launch(ToWindowsPath(program[0]), {program.begin() + 1, program.end()});
        Print("started pid " + std::to_string(child->Pid()));
    }
    // With a program: until it exits, or until --seconds if given (the program is then ended).
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::size_t printed = 0;
    for (;;) {
        const bool done = (child && !child->IsRunning()) || ((!child || secondsGiven) && Clock::now() >= end);
        const auto events = recorder.Events();
        for (; printed < events.size(); ++printed) PrintEvent(events[printed], ascii);
        if (done) break;
        Sleep(50);
    }
    if (child && !child->IsRunning()) Print("program exited with " + std::to_string(child->ExitCode().value_or(~0u)));
    return 0;
}

int Msgbox(const std::vector<std::string>& args) {
    if (args.empty()) return Print(kUsage), 2;
    const auto box = WaitForMessageBox(Widen(args[0]));
    if (!box) return Print("no such message box"), 1;
    Print("box " + Hex(reinterpret_cast<ULONG_PTR>(box->window)) + " pid=" + std::to_string(box->pid) + " caption=\"" +
          Narrow(box->caption) + "\" style=" + Hex(box->style));
    Print("text=\"" + Narrow(box->text) + "\"");
    for (const auto& button : box->buttons)
        Print("button " + std::to_string(button.id) + " \"" + Narrow(button.text) + "\"" +
              (button.enabled ? "" : " disabled") + (button.visible ? "" : " hidden"));
    if (args.size() >= 3 && args[1] == "press") return PressDialogButton(box->window, std::atoi(args[2].c_str())) ? 0 : 1;
    if (args.size() >= 2 && args[1] == "escape") return SendEscapeTo(box->window) ? 0 : 1;
    return 0;
}

int Menu(const std::vector<std::string>& args) {
    MenuReader reader;
    std::string action;
    std::string operand;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "choose" || args[i] == "index") && i + 1 < args.size()) {
            action = args[i];
            operand = args[++i];
        } else if (args[i] == "dismiss") {
            action = "dismiss";
        } else if (args[i] == "click" && i + 3 < args.size()) {
            const HWND owner = WindowFromText(args[i + 1].c_str());
            const auto id = static_cast<UINT>(Number(args[i + 2].c_str()));
            const auto callback = static_cast<UINT>(Number(args[i + 3].c_str()));
            PostTrayCallback(owner, callback, id, WM_RBUTTONDOWN);
            PostTrayCallback(owner, callback, id, WM_RBUTTONUP);
            i += 3;
        } else {
            Print(kUsage);
            return 2;
        }
    }
    const auto menu = reader.WaitForMenu();
    if (!menu) return Print("no popup menu opened"), 1;
    Print("menu " + Hex(menu->menu) + " pid=" + std::to_string(menu->pid) + " owner=" + Hex(menu->owner));
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const auto& item = menu->items[i];
        Print("  [" + std::to_string(i) + "] id=" + std::to_string(item.id) + " type=" + Hex(item.type) +
              " state=" + Hex(item.state) + (item.IsSeparator() ? " separator" : "") +
              (item.IsChecked() ? " checked" : "") + (item.IsDisabled() ? " disabled" : "") +
              (item.IsDefault() ? " default" : "") + " \"" + Narrow(item.text) + "\"");
    }
    if (action.empty()) return 0;
    if (!WaitForOpenMenu()) return Print("the menu window did not show"), 1;
    if (action == "dismiss") return DismissMenu() ? 0 : 1;
    const auto index = action == "index" ? std::optional<std::size_t>(std::atoi(operand.c_str()))
                                         : menu->IndexOf(Widen(operand));
    if (!index) return Print("no such item"), 1;
    return ChooseMenuItem(*menu, *index) ? 0 : 1;
}

int Run(const std::string& command, const std::vector<std::string>& args) {
    if (command == "tray") return Tray(args);
    if (command == "windows") {
        for (const auto& w : ListTopWindows(args.empty() ? 0 : static_cast<DWORD>(Number(args[0].c_str()))))
            PrintWindow(w);
        return 0;
    }
    if (command == "find" && !args.empty()) {
        const auto seconds = args.size() > 1 ? std::atoi(args[1].c_str()) : 20;
        const auto w = WaitForTopWindow(Widen(args[0]), {}, std::chrono::seconds(seconds));
        if (!w) return Print("no such window"), 1;
        PrintWindow(*w);
        return 0;
    }
    if (command == "close" && !args.empty()) {
        HWND window = FindTopWindow(Widen(args[0]));
        return window && PostClose(window) ? 0 : 1;
    }
    if (command == "msgbox") return Msgbox(args);
    if (command == "click" && args.size() >= 4) {
        const HWND owner = WindowFromText(args[0].c_str());
        for (std::size_t i = 3; i < args.size(); ++i)
            if (!PostTrayCallback(owner, static_cast<UINT>(Number(args[2].c_str())),
                                  static_cast<UINT>(Number(args[1].c_str())), MouseMessage(args[i])))
                return 1;
        return 0;
    }
    if (command == "menu") return Menu(args);
    if (command == "menu-escape") return DismissMenu() ? 0 : 1;
    if (command == "keys" && !args.empty()) {
        const auto keys = ParseCombo(args[0]);
        if (!keys) return Print("unknown key in " + args[0]), 2;
        return PressCombo(*keys, milliseconds(args.size() > 1 ? std::atoi(args[1].c_str()) : 400)) ? 0 : 1;
    }
    if (command == "foreground" && !args.empty()) {
        FrontWindow window(Widen(args[0]));
        if (!window.BringToFront()) Print("could not make it the foreground window");
        Print("foreground: \"" + Narrow(ForegroundTitle()) + "\"");
        Sleep(1000u * (args.size() > 1 ? std::atoi(args[1].c_str()) : 30));
        return 0;
    }
    if (command == "option-get" && !args.empty()) {
        const auto value = ReadCalendarOption(Widen(args[0]));
        Print(value ? Narrow(*value) : "(missing)");
        return value ? 0 : 1;
    }
    if (command == "option-set" && args.size() >= 2) return WriteCalendarOption(Widen(args[0]), Widen(args[1])) ? 0 : 1;
    if (command == "option-del" && !args.empty()) return DeleteCalendarOption(Widen(args[0])) ? 0 : 1;
    if (command == "journal" && !args.empty()) {
        for (const auto& entry : JournalReader(ToWindowsPath(Widen(args[0]))).Entries()) {
            std::string line = "t=" + std::to_string(entry.t) + " pid=" + std::to_string(entry.pid) + " obj=" + entry.obj +
                               " " + entry.event;
            for (const auto& [name, value] : entry.fields) line += " " + name + "=" + value;
            Print(line);
        }
        return 0;
    }
    if (command == "taskbar-created")
        return PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0) ? 0 : 1;
    if (command == "close-substitutes") return CloseSubstituteServers() ? 0 : 1;
    Print(kUsage);
    return 2;
}

}  // namespace

int main() {
    // The arguments as UTF-8, whatever the ANSI code page.
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
    LocalFree(argv);
    if (args.empty()) {
        Print(kUsage);
        return 2;
    }
    try {
        return Run(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const std::exception& e) {
        Print(std::string("error: ") + e.what());
        return 1;
    }
}

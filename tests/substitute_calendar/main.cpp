// QuorvexSubstitute.exe: stands in for the Quorvex calendar application, an out-of-process
// automation server, so the tray program can be tested against it.
//   /RegServer, /UnregServer   register or remove the server (exit code 0 on success)
//   /Embedding                 started by COM: serve until the last client is gone
//   (no switch)                started by hand: also create the running instance, serve until closed
#include "journal_writer.h"
#include "process_environment.h"
#include "unique_handle.h"
#include "registration.h"
#include "server.h"
#include "test_switches.h"
#include "type_library.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string_view>

namespace {

enum class Command { Register, Unregister, Embedding, Standalone };

bool IsSwitch(std::wstring_view argument, std::wstring_view name) {
    if (argument.empty() || (argument.front() != L'/' && argument.front() != L'-')) return false;
    argument.remove_prefix(1);
    return CompareStringOrdinal(argument.data(), static_cast<int>(argument.size()), name.data(),
                                static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
}

Command ParseCommandLine() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const quorvex::win32::UniqueLocalMemory owner(arguments);
    for (int i = 1; arguments && i < count; ++i) {
        const std::wstring_view argument = arguments[i];
        if (IsSwitch(argument, L"RegServer")) return Command::Register;
        if (IsSwitch(argument, L"UnregServer")) return Command::Unregister;
        if (IsSwitch(argument, L"Embedding") || IsSwitch(argument, L"Automation")) return Command::Embedding;
    }
    return Command::Standalone;
}

using quorvex::win32::ComApartment;

int Serve(quorvex::substitute::StartMode mode) {
    quorvex::substitute::OpenJournal();
    quorvex::substitute::LoadTestSwitches();

    ComApartment apartment;
    if (FAILED(apartment.Status())) {
        quorvex::substitute::WriteJournal(0, "ServerExit reason=error" + quorvex::substitute::ResultField(apartment.Status()));
        return 1;
    }
    quorvex::substitute::TypeLibraryScope types;
    if (FAILED(types.Status())) {
        quorvex::substitute::WriteJournal(0, "ServerExit reason=error" + quorvex::substitute::ResultField(types.Status()));
        return 1;
    }
    return quorvex::substitute::RunServer(mode);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    switch (ParseCommandLine()) {
        case Command::Register:
            return static_cast<int>(quorvex::substitute::RegisterServer(quorvex::win32::ExecutablePath()));
        case Command::Unregister:
            return static_cast<int>(quorvex::substitute::UnregisterServer());
        case Command::Embedding:
            return Serve(quorvex::substitute::StartMode::Embedding);
        case Command::Standalone:
            return Serve(quorvex::substitute::StartMode::Standalone);
    }
    return 1;
}

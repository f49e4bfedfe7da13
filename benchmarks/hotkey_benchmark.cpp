#include "hotkey_benchmark.h"

#include "text_and_paths.h"

#include <cstdio>
#include <string>

namespace quorvex::winebed {
namespace {

bool ReadArguments(int argc, char** argv, const std::vector<BenchmarkOption>& options, std::wstring& journal) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const BenchmarkOption* named = nullptr;
        for (const BenchmarkOption& option : options)
            if (arg == option.name && i + 1 < argc) named = &option;
        if (named) named->set(argv[++i]);
        else if (journal.empty() && arg.rfind("--", 0) != 0) journal = ToWindowsPath(Widen(arg));
        else return false;
    }
    return !journal.empty();
}

}  // namespace

int HotkeyBenchmarkMain(int argc, char** argv, const char* usage, const std::vector<BenchmarkOption>& options,
                        const std::function<bool()>& valid, const std::function<int(const JournalReader&)>& run) {
    std::wstring path;
    if (!ReadArguments(argc, argv, options, path) || !valid()) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    const JournalReader journal(path);
    if (!journal.WaitFor("Attach")) {
        std::printf("error: no Attach in %s: the program is not connected to the calendar\n", Narrow(path).c_str());
        return 1;
    }
    return run(journal);
}

std::size_t CountShows(const JournalReader& journal) { return journal.Count("ShowCalendar"); }

}  // namespace quorvex::winebed

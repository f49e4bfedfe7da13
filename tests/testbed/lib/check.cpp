#include "check.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

namespace quorvex::winebed {
namespace {

struct TestCase {
    std::string name;
    TestFunction function;
    int shares;
};

std::vector<TestCase>& Registry() {
    static std::vector<TestCase> tests;
    return tests;
}

int currentFailures = 0;

// The share of the running case: the k-th of n (from 0), and whether the case asked for its rows.
struct CurrentShare {
    int k = 0;
    int n = 1;
    bool walked = false;
};
CurrentShare currentShare;

void PrintLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string FileName(const char* path) {
    std::string name(path);
    const auto slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A case named on the command line: "name", or "name:k/n" for the k-th of its n shares.
struct Selection {
    std::string name;
    int share = 0;  // from 1; 0 for every row
    int shares = 0;
};

Selection ParseSelection(std::string_view argument) {
    Selection s;
    const auto colon = argument.find(':');
    s.name = std::string(argument.substr(0, colon));
    if (colon != std::string_view::npos) {
        const std::string spec(argument.substr(colon + 1));
        if (std::sscanf(spec.c_str(), "%d/%d", &s.share, &s.shares) != 2) s.share = s.shares = -1;
    }
    return s;
}

// Cases whose marker does not read "qvx-test-case:<name>:<shares>" with the shares as a number:
// the build would not find them as they are.
int badMarkers = 0;

}  // namespace

TestRegistration::TestRegistration(const char* marker, TestFunction function, int shares) {
    constexpr std::string_view kPrefix = "qvx-test-case:";
    std::string_view text(marker);
    text.remove_prefix(kPrefix.size());
    const auto colon = text.rfind(':');
    const std::string name(text.substr(0, colon));
    if (text.substr(colon + 1) != std::to_string(shares)) {
        PrintLine("test case " + name + ": write its shares as a number, QVX_TEST(" + name + ", 3)");
        ++badMarkers;
    }
    Registry().push_back({name, function, shares});
}

bool InShare(std::size_t row) {
    currentShare.walked = true;
    return static_cast<int>(row % static_cast<std::size_t>(currentShare.n)) == currentShare.k;
}

std::vector<int> Share(int count) {
    std::vector<int> mine;
    for (int i = 0; i < count; ++i)
        if (InShare(static_cast<std::size_t>(i))) mine.push_back(i);
    return mine;
}

void ReportFailure(std::string_view what, const char* file, int line) {
    ++currentFailures;
    PrintLine(FileName(file) + ":" + std::to_string(line) + ": failed: " + std::string(what));
}

std::string Quoted(std::string_view prefix, std::string_view text) {
    std::string quoted(prefix);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

void Note(std::string_view text) {
    PrintLine("    " + std::string(text));
}

void Note(std::wstring_view text) {
    Note(Narrow(text));
}

namespace {

bool RunCase(const TestCase& test, const Selection& selection) {
    const std::string title = selection.share ? selection.name + ":" + std::to_string(selection.share) + "/" +
                                                    std::to_string(selection.shares)
                                              : selection.name;
    PrintLine("[ RUN  ] " + title);
    currentFailures = 0;
    currentShare = selection.share ? CurrentShare{selection.share - 1, selection.shares} : CurrentShare{};
    const auto start = std::chrono::steady_clock::now();
    if (selection.share && (selection.shares != test.shares || selection.share < 1 || selection.share > test.shares)) {
        ReportFailure("no such share: the case has " + std::to_string(test.shares), test.name.c_str(), 0);
    } else {
        try {
            test.function();
        } catch (const RequireFailed&) {
            // already reported
        } catch (const std::exception& e) {
            ReportFailure(std::string("exception: ") + e.what(), test.name.c_str(), 0);
        } catch (...) {
            ReportFailure("unknown exception", test.name.c_str(), 0);
        }
        if (test.shares > 1 && !currentShare.walked)
            ReportFailure("the case has shares but walks no table through Share()", test.name.c_str(), 0);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start).count();
    const bool ok = currentFailures == 0;
    PrintLine(std::string(ok ? "[ PASS ] " : "[ FAIL ] ") + title + " (" + std::to_string(ms) + " ms)");
    return ok;
}

}  // namespace

int RunTests(int argc, char** argv) {
    std::vector<Selection> selections;
    for (int i = 1; i < argc; ++i) selections.push_back(ParseSelection(argv[i]));
    int passed = 0;
    int failed = 0;
    std::size_t found = 0;
    for (const auto& test : Registry()) {
        if (selections.empty()) {
            (RunCase(test, Selection{test.name}) ? passed : failed)++;
            continue;
        }
        for (const Selection& selection : selections) {
            if (selection.name != test.name) continue;
            ++found;
            (RunCase(test, selection) ? passed : failed)++;
        }
    }
    if (found < selections.size()) {
        PrintLine("some named test cases do not exist");
        ++failed;
    }
    failed += badMarkers;
    PrintLine(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    return failed == 0 ? 0 : 1;
}

}  // namespace quorvex::winebed

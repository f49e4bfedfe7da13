#include "check.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

namespace quorvex::testbed {
namespace {

struct TestCase {
    const char* name;
    TestFunction function;
};

std::vector<TestCase>& Registry() {
    static std::vector<TestCase> tests;
    return tests;
}

int currentFailures = 0;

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

bool Selected(const char* name, int argc, char** argv) {
    if (argc <= 1) return true;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == name) return true;
    return false;
}

}  // namespace

TestRegistration::TestRegistration(const char* name, TestFunction function) {
    Registry().push_back({name, function});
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

int RunTests(int argc, char** argv) {
    int passed = 0;
    int failed = 0;
    int selected = 0;
    for (const auto& test : Registry()) {
        if (!Selected(test.name, argc, argv)) continue;
        ++selected;
        PrintLine(std::string("[ RUN  ] ") + test.name);
        currentFailures = 0;
        const auto start = std::chrono::steady_clock::now();
        try {
            test.function();
        } catch (const RequireFailed&) {
            // already reported
        } catch (const std::exception& e) {
            ReportFailure(std::string("exception: ") + e.what(), test.name, 0);
        } catch (...) {
            ReportFailure("unknown exception", test.name, 0);
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start).count();
        const bool ok = currentFailures == 0;
        (ok ? passed : failed)++;
        PrintLine(std::string(ok ? "[ PASS ] " : "[ FAIL ] ") + test.name + " (" + std::to_string(ms) + " ms)");
    }
    if (selected < argc - 1) {
        PrintLine("some named test cases do not exist");
        ++failed;
    }
    PrintLine(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    return failed == 0 ? 0 : 1;
}

}  // namespace quorvex::testbed

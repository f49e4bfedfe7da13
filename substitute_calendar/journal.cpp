#include "journal.h"

#include "environment.h"

#include <cstdio>

namespace qvx {
namespace {

std::wstring g_path;

struct FileCloser {
    HANDLE file;
    ~FileCloser() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
};

}  // namespace

void OpenJournal() { g_path = EnvironmentText(L"QVX_JOURNAL"); }

void Journal(unsigned long objectId, const std::string& text) {
    if (g_path.empty()) return;
    std::string line = "t=" + std::to_string(GetTickCount64()) +
                       " pid=" + std::to_string(GetCurrentProcessId()) +
                       " obj=" + std::to_string(objectId) + ' ' + text + '\n';

    // Append-only access makes each write land at the current end, even with other writers.
    FileCloser f{CreateFileW(g_path.c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (f.file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(f.file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string ResultField(std::optional<HRESULT> result) {
    if (!result) return {};
    char text[32];
    std::snprintf(text, sizeof text, " result=0x%08lX", static_cast<unsigned long>(*result));
    return text;
}

}  // namespace qvx

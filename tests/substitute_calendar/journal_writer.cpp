#include "journal_writer.h"

#include "process_environment.h"
#include "unique_handle.h"

#include <cstdio>

namespace quorvex::substitute {
namespace {

std::wstring g_path;

}  // namespace

void OpenJournal() { g_path = win32::EnvironmentValue(L"QVX_JOURNAL").value_or(L""); }

void WriteJournal(unsigned long objectId, const std::string& text) {
    if (g_path.empty()) return;
    std::string line = "t=" + std::to_string(GetTickCount64()) +
                       " pid=" + std::to_string(GetCurrentProcessId()) +
                       " obj=" + std::to_string(objectId) + ' ' + text + '\n';

    // Append-only access makes each write land at the current end, even with other writers.
    const win32::UniqueKernelHandle file = win32::OwnFileHandle(
        CreateFileW(g_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string ResultField(std::optional<HRESULT> result) {
    if (!result) return {};
    char text[32];
    std::snprintf(text, sizeof text, " result=0x%08lX", static_cast<unsigned long>(*result));
    return text;
}

}  // namespace quorvex::substitute

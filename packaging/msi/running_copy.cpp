#include "running_copy.h"

#include "unique_handle.h"

namespace quorvex::msi {
namespace {

using win32::UniqueKernelHandle;

constexpr wchar_t kMainTitle[] = L"FormQuorvCaller";
constexpr DWORD kExitDeadlineMs = 10000;
constexpr int kAttempts = 3;

std::wstring ImageOf(DWORD pid) {
    const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size)) return {};
    path.resize(size);
    return path;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The long form of a path, or the path itself when it names no file.
std::wstring LongPath(const std::wstring& path) {
    std::wstring out(32768, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), out.data(), static_cast<DWORD>(out.size()));
    if (length == 0 || length >= out.size()) return path;
    out.resize(length);
    return out;
}

}  // namespace

std::optional<RunningCopy> FindCopyRunning(const std::wstring& program) {
    const std::wstring wanted = LongPath(program);
    for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, nullptr, kMainTitle)) != nullptr;) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        const std::wstring image = ImageOf(pid);
        if (!image.empty() && SamePath(LongPath(image), wanted)) return RunningCopy{window, pid};
    }
    return std::nullopt;
}

bool Close(const std::wstring& program) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const auto copy = FindCopyRunning(program);
        if (!copy) return true;
        const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, copy->pid));
        PostMessageW(copy->window, WM_CLOSE, 0, 0);
        if (process) WaitForSingleObject(process.Get(), kExitDeadlineMs);
        else Sleep(1000);
    }
    return !FindCopyRunning(program);
}

}  // namespace quorvex::msi

// A running copy of the program, found by its main window's title and kept to one program file:
// a copy that runs another installation's file, or a portable one, is not that file's copy.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace quorvex::msi {

struct RunningCopy {
    HWND window;
    DWORD pid;
};

// A copy whose process runs this program file (compared in long form, ignoring case). A process
// that cannot be asked its file (another account's) is none.
std::optional<RunningCopy> FindCopyRunning(const std::wstring& program);
// WM_CLOSE and a wait for its process, three times at most: whether it ended.
bool Close(const std::wstring& program);

}  // namespace quorvex::msi

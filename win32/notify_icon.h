#pragma once

#include <cstdint>

#include "notify_icon_record.h"

namespace quorvex::win32 {

// Whether the shell carried the request out.
bool ShellNotifyIcon(std::uint32_t message, const NotifyIconRecord& record);

}  // namespace quorvex::win32

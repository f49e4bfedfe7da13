// The Wine test bed's driver library: does from outside what Windows and a user do to a
// program under test. Include this, or the one header you need.
#pragma once

#include "calendar_options.h"
#include "check.h"
#include "child_process.h"
#include "com_ptr.h"
#include "foreground_window.h"
#include "icon_image.h"
#include "calendar_journal.h"
#include "keyboard.h"
#include "menu_reader.h"
#include "message_box.h"
#include "notify_record.h"
#include "substitute_server.h"
#include "text_and_paths.h"
#include "top_windows.h"
#include "tray_callback.h"
#include "tray_recorder.h"
#include "wait_until.h"

// The modal dialogs: "Quorvex Options" and "About Quorvex".
#pragma once

#include "options_store.h"

namespace quorvex::substitute {

// Shows the options as given; on OK stores the user's choice in `options` and returns true.
bool RunOptionsDialog(CalendarOptions& options);

void RunAboutDialog();

}  // namespace quorvex::substitute

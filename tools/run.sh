#!/usr/bin/env bash
# Builds the program, prepares a Wine prefix with the substitute calendar application
# registered, and runs QuorvexV3_SysTray.exe until stopped with Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash tools/setup.sh --without-wine32
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)" --target QuorvexV3_SysTray QuorvexSubstitute

state=$root/build/run
bed() { bash "$root/testbed/winebed.sh" --state "$state" "$@"; }
trap 'bed cleanup >/dev/null 2>&1 || true' EXIT
trap 'exit 130' INT TERM

# A fresh prefix of our own knows no real calendar application: the substitute stands in.
bed setup --register "$root/build/win64/tests/substitute_calendar/QuorvexSubstitute.exe" >/dev/null
eval "$(bed env)"

cat <<EOT
Running QuorvexV3_SysTray.exe (64-bit build) under Wine, prefix $WINEPREFIX, display $DISPLAY.
Its icon, today's day of the month, sits in the "Wine System Tray" window at the top left of
display $DISPLAY. Left click: the substitute calendar shows itself; right click: the menu.
Ctrl+Shift+C asks for the calendar too. To see the display without a screen of your own:
  bash testbed/winebed.sh --state build/run screenshot screenshot.png
Stop with Ctrl+C here (or choose "Close Quorvex" in the icon's menu).
Program output: $state/logs/program.log
EOT

wine "$root/build/win64/app/QuorvexV3_SysTray.exe" </dev/null >"$state/logs/program.log" 2>&1 &
wait $!
echo "QuorvexV3_SysTray.exe has ended."

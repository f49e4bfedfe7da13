#!/usr/bin/env bash
# Builds the program, prepares a Wine prefix with the substitute calendar application
# registered, and runs QuorvexV3_SysTray.exe until it is closed from its menu or stopped with
# Ctrl+C. Ends only what it started: the program and the substitute calendar; the prefix, its
# wineserver and display too unless programs of the user's still run there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash tools/setup.sh --without-wine32 --without-wine10
source tests/testbed/wine_loader.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)" --target QuorvexV3_SysTray QuorvexSubstitute

state=$root/build/run
bed() { bash "$root/tests/testbed/winebed.sh" --state "$state" "$@"; }
program_pid=

# The Windows programs of the prefix, "pid name" a line: Wine's loader processes whose environment
# names the prefix (our own shells carry WINEPREFIX too).
prefix_programs() {
  local file pid name loader
  loader=$(readlink -f "$qvx_wine")
  for file in $(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null || true); do
    pid=${file#/proc/}; pid=${pid%/environ}
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$loader"* ]] || continue
    name=$(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n1) || continue
    name=${name##*\\}
    echo "$pid ${name,,}"
  done
}

# What Wine starts for itself in a prefix; anything else besides ours is the user's.
is_wines_own() {
  case $1 in
    services.exe | winedevice.exe | plugplay.exe | svchost.exe | rpcss.exe | explorer.exe | conhost.exe) return 0 ;;
    *) return 1 ;;
  esac
}

finish() {
  set +e
  if [[ -n $program_pid ]] && kill -0 "$program_pid" 2>/dev/null; then kill "$program_pid"; fi
  [[ -n ${WINEPREFIX:-} ]] || return
  # The substitute calendar stays, as a calendar the user started would: it is ended once the
  # program has had 2 s to let it go.
  local pid name others=() waited
  for waited in $(seq 20) end; do
    pid=$(prefix_programs | awk '$2 == "quorvexsubstitute.exe" { print $1 }')
    [[ -n $pid ]] || break
    [[ $waited == end ]] && kill $pid
    sleep 0.1
  done
  while read -r pid name; do
    is_wines_own "$name" || [[ $name == quorvexsubstitute.exe ]] || others+=("$name")
  done < <(prefix_programs)
  if [[ ${#others[@]} -gt 0 ]]; then
    echo "Left running for what you started there (${others[*]}): the prefix $WINEPREFIX on display $DISPLAY."
    echo "To end it and them: bash tests/testbed/winebed.sh --state build/run cleanup (tools/run.sh does so on its next start)."
  else
    bed cleanup >/dev/null 2>&1
  fi
}
trap finish EXIT
trap 'exit 130' INT TERM

# A fresh prefix of our own knows no real calendar application: the substitute stands in.
bed setup --register "$root/build/win64/tests/substitute_calendar/QuorvexSubstitute.exe" >/dev/null
eval "$(bed env)"
# Wine's errors and warnings, unless QVX_WINEDEBUG says otherwise.
export WINEDEBUG=${QVX_WINEDEBUG:-fixme-all}
log=$state/logs/program.log
journal=$state/logs/calendar-journal.txt
: >"$journal"
# Every call the substitute calendar receives, a line each (it is started by COM with the
# program's environment).
export QVX_JOURNAL="Z:${journal//\//\\}"

cat <<EOT
Running QuorvexV3_SysTray.exe (64-bit build) under Wine, prefix $WINEPREFIX, display $DISPLAY.
Its icon, today's day of the month, sits in the "Wine System Tray" window at the top left of
display $DISPLAY. Left click: the substitute calendar shows itself; right click: the menu.
Ctrl+Shift+C asks for the calendar too. To see the display without a screen of your own:
  bash tests/testbed/winebed.sh --state build/run screenshot screenshot.png
To start another program in this prefix: WINEPREFIX=$WINEPREFIX DISPLAY=$DISPLAY $qvx_wine notepad
Stop with Ctrl+C here (or choose "Close Quorvex" in the icon's menu).
Wine's errors and warnings while the program runs: $log
The calendar's journal (each call it receives): $journal
EOT

"$qvx_wine" "$root/build/win64/app/QuorvexV3_SysTray.exe" </dev/null >"$log" 2>&1 &
program_pid=$!
rc=0
wait "$program_pid" || rc=$?
program_pid=
echo "QuorvexV3_SysTray.exe has ended (exit code $rc)."

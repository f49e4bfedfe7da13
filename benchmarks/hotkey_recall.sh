#!/usr/bin/env bash
# Hotkey recall benchmark under Wine: with Ctrl+Shift held, taps of C of 20, 50 and 90 ms at
# phases spread over the 110 ms poll, and the requests that reach the calendar application; then a
# minute of quick ordinary typing over Wine's notepad, and the false requests it causes. The program
# runs with both shortcuts on, connected to the substitute calendar; qvx_hotkey_recall.exe does the
# typing and the counting inside the prefix.
#
# usage: benchmarks/hotkey_recall.sh BUILD_DIR [--taps N] [--typing S] [--program EXE] [--state DIR]
#   BUILD_DIR  a win64 tree (the benchmarks are built there when missing)
#   --taps     taps of each length (30); --typing: seconds of typing (60)
#   --program  another build's QuorvexV3_SysTray.exe to measure instead, such as an older commit's
#   --state    the test bed's directory (build/bench-winebed)
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/bench_common.sh"

taps=30
typing=60
program=
bench_parse_args "hotkey_recall.sh BUILD_DIR [--taps N] [--typing S] [--program EXE] [--state DIR]" \
  "taps typing program" "$@"
if [[ -n $program ]]; then
  [[ -f $program ]] || bench_die "no program $program"
  program=$(readlink -f "$program")
fi
bench_prepare
[[ -z $program ]] || program_exe=$program
echo "program: $program_exe"

journal=$bench_state/hotkey-recall-journal.txt
bench_launch_program program "$journal"
program_pid=$launched_pid
bench_launch notepad notepad.exe

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
output=$bench_logs/hotkey-recall.out
echo "tapping C $taps times at each of 20, 50 and 90 ms (about $(( taps * 3 * 34 / 10 + 30 )) s), then typing for $typing s"
rc=0
timeout --kill-after=10 $(( taps * 3 * 5 + typing * 2 + 120 )) "$qvx_wine" "$recall_exe" "$(bench_windows_path "$journal")" \
  --taps "$taps" --typing "$typing" </dev/null >"$output" 2>&1 || rc=$?
cat "$output"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "journal: $journal"

bench_driver close FormQuorvCaller || bench_note "could not ask the program to close"
bench_wait_for 20 eval '! bench_is_running $program_pid' || bench_note "the program did not close"
exit "$rc"

#!/usr/bin/env bash
# Hotkey latency benchmark under Wine: from Ctrl+Shift+C going down (SendInput) to the request
# reaching the calendar application (the substitute's ShowCalendar journal line), over N presses.
# The program runs with both shortcuts on and connected to the substitute calendar; the timing
# and the percentiles are done by qvx_hotkey_latency.exe inside the prefix, on the same clock as
# the journal (GetTickCount64).
#
# usage: benchmarks/hotkey_latency.sh BUILD_DIR [--presses N] [--state DIR]
#   BUILD_DIR  a win64 tree (the benchmarks are built there when missing)
#   --presses  presses to time (50); --state: the test bed's directory (build/bench-winebed)
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/bench_common.sh"

presses=50
bench_parse_args "hotkey_latency.sh BUILD_DIR [--presses N] [--state DIR]" "presses" "$@"
bench_prepare

journal=$bench_state/hotkey-journal.txt
bench_launch_program program "$journal"
program_pid=$launched_pid

# About 3.3 s a press; the deadline only guards against a hang.
output=$bench_logs/hotkey-latency.out
echo "pressing Ctrl+Shift+C $presses times, about 3.3 s apart"
rc=0
timeout --kill-after=10 $(( presses * 6 + 60 )) "$qvx_wine" "$latency_exe" "$(bench_windows_path "$journal")" \
  --presses "$presses" </dev/null >"$output" 2>&1 || rc=$?
cat "$output"
echo "journal: $journal"

bench_driver close FormQuorvCaller || bench_note "could not ask the program to close"
bench_wait_for 20 eval '! bench_is_running $program_pid' || bench_note "the program did not close"
exit "$rc"

#!/usr/bin/env bash
# Hotkey latency benchmark under Wine: from Ctrl+Shift+C going down (SendInput) to the request
# reaching the calendar application (the substitute's ShowCalendar journal line), over N presses.
# The program runs with both shortcuts on and connected to the substitute calendar; the timing
# and the percentiles are done by qvx_hotkey_latency.exe inside the prefix, on the same clock as
# the journal (GetTickCount64).
#
# usage: tools/bench/hotkey_latency.sh BUILD_DIR [--presses N] [--state DIR]
#   BUILD_DIR  a built win64 tree with tools/bench in it (this script builds nothing)
#   --presses  presses to time (50); --state: the test bed's directory (build/bench-winebed)
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/bench_common.sh"

presses=50
state=$repo/build/bench-winebed
build=
while [[ $# -gt 0 ]]; do
  case $1 in
    --presses) presses=$2; shift 2 ;;
    --state) state=$2; shift 2 ;;
    -*) bench_die "unknown option $1" ;;
    *) [[ -z $build ]] || bench_die "one build directory only"; build=$1; shift ;;
  esac
done
[[ -n $build ]] || bench_die "usage: hotkey_latency.sh BUILD_DIR [--presses N] [--state DIR]"

bench_find_programs "$build"
bench_describe_machine
echo "setting up the test bed in $state"
bench_start_bed "$state"

bench_driver option-set OptionCtrlShiftC True || bench_die "could not set OptionCtrlShiftC"
bench_driver option-set OptionWindowsC True || bench_die "could not set OptionWindowsC"

journal=$bench_state/hotkey-journal.txt
rm -f "$journal"
QVX_JOURNAL=$(bench_windows_path "$journal")
export QVX_JOURNAL
bench_launch program "$program_exe"
unset QVX_JOURNAL
program_pid=$launched_pid
bench_wait_for 30 grep -qs ' Attach' "$journal" || bench_die "the program did not connect to the calendar (see $journal)"

# About 3.3 s a press; the deadline only guards against a hang.
output=$bench_logs/hotkey-latency.out
echo "pressing Ctrl+Shift+C $presses times, about 3.3 s apart"
rc=0
timeout --kill-after=10 $(( presses * 6 + 60 )) wine "$latency_exe" "$(bench_windows_path "$journal")" \
  --presses "$presses" </dev/null >"$output" 2>&1 || rc=$?
cat "$output"
echo "journal: $journal"

bench_driver close FormQuorvCaller || bench_note "could not ask the program to close"
bench_wait_for 20 eval '! bench_is_running $program_pid' || bench_note "the program did not close"
exit "$rc"

#!/usr/bin/env bash
# Start-up benchmark under Wine: process creation to the tray icon's add, the program against the
# bare comparator with an icon (qvx_bare_timer.exe --icon), started alternately; the calendar
# server is kept running throughout. The timing is done by qvx_start_up.exe inside the prefix.
#
# usage: benchmarks/start_up.sh BUILD_DIR [--runs N] [--state DIR]
#   BUILD_DIR  a win64 tree (the benchmarks are built there when missing)
#   --runs     starts of each (15); --state: the test bed's directory (build/bench-winebed)
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/bench_common.sh"

runs=15
bench_parse_args "start_up.sh BUILD_DIR [--runs N] [--state DIR]" "runs" "$@"
bench_prepare

start_up_exe=$(dirname "$bare_exe")/qvx_start_up.exe
[[ -f $start_up_exe ]] || bench_die "$start_up_exe is missing: build the win64 tree first"
icon=$(dirname "$program_exe")/icons/quorvex$(date +%-d).ico
echo "load before: $(uptime)"
timeout --kill-after=10 $(( runs * 60 + 60 )) "$qvx_wine" "$start_up_exe" "$(bench_windows_path "$program_exe")" \
  "$(bench_windows_path "$bare_exe")" "$(bench_windows_path "$icon")" --runs "$runs" </dev/null
echo "load after: $(uptime)"

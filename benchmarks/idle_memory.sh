#!/usr/bin/env bash
# Memory benchmark under Wine: the resident set (VmRSS of the Linux process behind the Windows
# program) after 30 s idle, the program against the bare comparator with a tray icon, in
# alternating rounds; and the calendar server's, while the program is connected to it.
#
# usage: benchmarks/idle_memory.sh BUILD_DIR [--rounds N] [--idle SECONDS] [--state DIR]
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/bench_common.sh"

rounds=3
idle=30
bench_parse_args "idle_memory.sh BUILD_DIR [--rounds N] [--idle SECONDS] [--state DIR]" "rounds idle" "$@"
bench_prepare

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
server_pid() {
  local pid
  for pid in $(bench_prefix_pids); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qi 'QuorvexSubstitute' && { echo "$pid"; return; }
  done
}
icon=$(dirname "$program_exe")/icons/quorvex$(date +%-d).ico

measure_program() {
  bench_launch_program program "$bench_state/memory-journal.txt"
  local pid=$launched_pid
  sleep "$idle"
  local server; server=$(server_pid)
  echo "program $(rss_kb "$pid") kB  calendar server ${server:+$(rss_kb "$server")} kB  ($(uptime | sed 's/.*load/load/'))"
  bench_driver close FormQuorvCaller || bench_note "could not ask the program to close"
  bench_wait_for 20 eval '! bench_is_running $pid' || bench_note "the program did not close"
}

measure_comparator() {
  bench_launch comparator "$bare_exe" --icon "$(bench_windows_path "$icon")"
  local pid=$launched_pid
  sleep "$idle"
  echo "comparator $(rss_kb "$pid") kB  ($(uptime | sed 's/.*load/load/'))"
  bench_driver close QvxBareTimer || bench_note "could not ask the comparator to close"
  bench_wait_for 20 eval '! bench_is_running $pid' || bench_note "the comparator did not close"
}

for (( round = 1; round <= rounds; round++ )); do
  if (( round % 2 )); then measure_program; measure_comparator; else measure_comparator; measure_program; fi
done

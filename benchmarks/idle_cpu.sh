#!/usr/bin/env bash
# Idle CPU benchmark under Wine: what the resident program costs while nobody presses anything,
# against the bare comparator (the same hidden window and 110 ms timer, the same five key-state
# queries per tick, nothing else) and the comparator with an empty tick handler.
#
# usage: benchmarks/idle_cpu.sh BUILD_DIR [--rounds N] [--window SECONDS] [--settle SECONDS] [--state DIR]
#   BUILD_DIR  a win64 tree (the benchmarks are built there when missing)
#   --rounds   rounds of one window per kind (8); --window: measured seconds per window (30);
#   --settle   seconds between a program's start and its window (10); --state: the test bed's
#              directory (build/bench-winebed)
#
# Each round measures, one after another in a rotating order, four kinds of window: the program
# (both shortcuts on, connected to the substitute calendar), the comparator, the comparator with
# --empty, and no program at all (the wineserver's own baseline). Only one measured program runs
# at a time and every other Windows process of the prefix is idle, so the wineserver's CPU growth
# in a window, less the baseline rate, is that program's share. Per window it records (Linux
# process of the Windows program) CPU from /proc/PID/task/*/schedstat and write syscalls (syscw
# of /proc/PID/io, mostly wineserver requests), and the wineserver's CPU and voluntary context
# switches. Records go to STATE/idle-windows.tsv; the table comes from idle_cpu_report.awk.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/bench_common.sh"

rounds=8
window=30
settle=10
bench_parse_args "idle_cpu.sh BUILD_DIR [--rounds N] [--window S] [--settle S] [--state DIR]" "rounds window settle" "$@"
bench_prepare
records=$bench_state/idle-windows.tsv

# CPU nanoseconds of every thread of the given processes: "tid ns" lines.
thread_times() {
  local pid f run rest tid
  for pid in "$@"; do
    for f in /proc/"$pid"/task/*/schedstat; do
      read -r run rest <"$f" 2>/dev/null || continue
      tid=${f%/schedstat}; echo "${tid##*/} $run"
    done
  done
  return 0
}

# CPU growth between two thread_times files: a thread started meanwhile counts from zero; a thread
# that ended meanwhile takes its time with it, so such threads are counted ("ns lost-threads").
thread_growth() {
  awk 'FILENAME == ARGV[1] {start[$1] = $2; next}
       {n += $2 - start[$1]; delete start[$1]}
       END {lost = 0; for (t in start) lost++; print n + 0, lost}' "$1" "$2"
}

voluntary_switches() {
  awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}' /proc/"$1"/task/*/status 2>/dev/null
}

write_syscalls() { awk '/^syscw/ {print $2}' /proc/"$1"/io; }

# The processes of the prefix when no measured program runs: Wine's services and the server
# (explorer, started by the driver's first window, ends about a second after its last client).
prefix_runs() {
  local pid
  for pid in $(bench_prefix_pids); do
    [[ $(cat "/proc/$pid/comm" 2>/dev/null) == "$1" ]] && return 0
  done
  return 1
}
bench_wait_for 20 eval '! prefix_runs explorer.exe' || bench_note "Wine's explorer is still running"
resident=" $(bench_prefix_pids | tr '\n' ' ') "
is_quiet() {
  local pid
  for pid in $(bench_prefix_pids); do
    [[ $resident == *" $pid "* ]] || return 1
  done
}
# Between windows: the measured program, the calendar server and Wine's explorer have all gone.
wait_quiet() {
  bench_wait_for 30 is_quiet && return 0
  bench_note "still running after 30 s (counted as resident from now on): $(bench_prefix_pids | tr '\n' ' ')"
  resident=" $(bench_prefix_pids | tr '\n' ' ') "
}

# The other processes of the prefix: explorer, the calendar server, Wine's services.
other_pids() {
  local pid
  for pid in $(bench_prefix_pids); do
    [[ $pid == "$1" || $pid == "$bench_wineserver_pid" ]] || echo "$pid"
  done
  return 0
}

# Starts the program of a kind; sets pid and title (no pid for the baseline).
start_kind() {
  local kind=$1 round=$2
  pid=
  title=QvxBareTimer
  case $kind in
    program)
      # Idle in the sense measured here: connected, so the tick makes no cross-process call.
      bench_launch_program "program-$round" "$bench_state/journal-$round.txt"
      pid=$launched_pid
      title=$bench_main_title
      ;;
    five) bench_launch "five-$round" "$bare_exe"; pid=$launched_pid ;;
    empty) bench_launch "empty-$round" "$bare_exe" --empty; pid=$launched_pid ;;
    none) ;;
  esac
}

stop_kind() {
  [[ -n $pid ]] || return 0
  bench_driver close "$title" || bench_note "could not ask $title to close"
  if ! bench_wait_for 20 eval '! bench_is_running $pid'; then
    bench_note "$title (pid $pid) did not close: killed"
    kill "$pid" 2>/dev/null || true
  fi
}

measure() {
  local kind=$1 round=$2
  start_kind "$kind" "$round"
  [[ -z $pid ]] || bench_is_running "$pid" || bench_die "$kind did not start (see $bench_logs)"
  # Start-up work has to be over: the program's COM start leaves a Wine thread-pool worker
  # that ends some 5 s later, and a thread ending inside a window takes its time with it.
  sleep "$settle"

  local t0 t1 io0=0 io1=0 vcs0 vcs1 own server others lost
  local at=$bench_state/window
  # The exact figures nearest the window's ends, the others' outside them.
  thread_times $(other_pids "$pid") >"$at.others0"
  t0=$(bench_now_ns)
  thread_times $pid >"$at.own0"; thread_times "$bench_wineserver_pid" >"$at.server0"
  [[ -z $pid ]] || io0=$(write_syscalls "$pid")
  vcs0=$(voluntary_switches "$bench_wineserver_pid")
  sleep "$window"
  thread_times $pid >"$at.own1"; thread_times "$bench_wineserver_pid" >"$at.server1"
  [[ -z $pid ]] || io1=$(write_syscalls "$pid")
  vcs1=$(voluntary_switches "$bench_wineserver_pid")
  t1=$(bench_now_ns)
  thread_times $(other_pids "$pid") >"$at.others1"
  [[ -z $pid ]] || bench_is_running "$pid" || bench_die "$kind ended during its window (see $bench_logs)"

  own=$(thread_growth "$at.own0" "$at.own1")
  server=$(thread_growth "$at.server0" "$at.server1")
  others=$(thread_growth "$at.others0" "$at.others1")
  lost=$(( ${own#* } + ${server#* } ))
  (( lost == 0 )) || bench_note "round $round, $kind: $lost measured threads ended during the window (their time is missing)"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$round" "$kind" \
    "$(awk -v d=$(( t1 - t0 )) 'BEGIN {printf "%.3f", d / 1e9}')" \
    "${own% *}" $(( io1 - io0 )) "${server% *}" $(( vcs1 - vcs0 )) "${others% *}" "$lost" >>"$records"
  stop_kind
  wait_quiet
}

printf 'round\tkind\tseconds\town_ns\tsyscw\tserver_ns\tserver_vcs\tothers_ns\tlost_threads\n' >"$records"
kinds=(program five empty none)
wait_quiet
echo "measuring: $rounds rounds of ${window} s windows (program, five-query comparator, empty comparator, no client)"
for (( round = 1; round <= rounds; round++ )); do
  for (( i = 0; i < ${#kinds[@]}; i++ )); do
    # A rotating order, so that no kind always follows the same one.
    kind=${kinds[(i + round - 1) % ${#kinds[@]}]}
    measure "$kind" "$round"
  done
  echo "round $round of $rounds done"
done

echo "records: $records"
awk -f "$bench_dir/idle_cpu_report.awk" "$records"

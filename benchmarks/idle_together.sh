#!/usr/bin/env bash
# A check of idle_cpu.sh's resolution: the program and two copies of the five-query comparator
# run at the same time in one prefix, and each one's own CPU is read over the same window. The
# two copies run the same code, so their difference is what the measurement cannot tell apart.
# All three are restarted every round, which gives their timers new phases.
#
# usage: benchmarks/idle_together.sh BUILD_DIR [--rounds N] [--window SECONDS] [--state DIR]
#   BUILD_DIR  a win64 tree (the benchmarks are built there when missing)
#   --rounds   rounds (6); --window: measured seconds per round (40);
#   --state    the test bed's directory (build/bench-winebed)
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/bench_common.sh"

rounds=6
window=40
settle=10
bench_parse_args "idle_together.sh BUILD_DIR [--rounds N] [--window S] [--state DIR]" "rounds window" "$@"
bench_prepare

# Total CPU nanoseconds of a process's threads.
process_ns() {
  awk '{n += $1} END {print n + 0}' /proc/"$1"/task/*/schedstat 2>/dev/null
}

records=$bench_state/idle-together.tsv
printf 'round\tseconds\tprogram_ns\tcopy_a_ns\tcopy_b_ns\n' >"$records"
echo "measuring: $rounds rounds of ${window} s (program, comparator copy A, comparator copy B, together)"
for (( round = 1; round <= rounds; round++ )); do
  bench_launch_program "together-program-$round" "$bench_state/together-journal.txt"
  program=$launched_pid
  bench_launch "together-a-$round" "$bare_exe"; copy_a=$launched_pid
  bench_launch "together-b-$round" "$bare_exe"; copy_b=$launched_pid
  sleep "$settle"

  t0=$(bench_now_ns)
  p0=$(process_ns $program); a0=$(process_ns $copy_a); b0=$(process_ns $copy_b)
  sleep "$window"
  p1=$(process_ns $program); a1=$(process_ns $copy_a); b1=$(process_ns $copy_b)
  t1=$(bench_now_ns)
  for pid in $program $copy_a $copy_b; do
    bench_is_running "$pid" || bench_die "a measured program ended during round $round (see $bench_logs)"
  done
  printf '%s\t%s\t%s\t%s\t%s\n' "$round" "$(awk -v d=$(( t1 - t0 )) 'BEGIN {printf "%.3f", d / 1e9}')" \
    $(( p1 - p0 )) $(( a1 - a0 )) $(( b1 - b0 )) >>"$records"

  bench_driver close FormQuorvCaller || true
  bench_driver close QvxBareTimer || true
  bench_driver close QvxBareTimer || true
  bench_driver close "Quorvex Substitute Server" || true
  for pid in $program $copy_a $copy_b; do
    bench_wait_for 20 eval '! bench_is_running $pid' || { bench_note "pid $pid did not close: killed"; kill "$pid" 2>/dev/null || true; }
  done
  echo "round $round of $rounds done"
done

echo "records: $records"
awk -F'\t' 'NR > 1 {
    s += $2; p += $3; a += $4; b += $5
    printf "round %d: own CPU ms/s  program %.2f  copy A %.2f  copy B %.2f   program/A %.3f  B/A %.3f\n",
      $1, $3 / 1e6 / $2, $4 / 1e6 / $2, $5 / 1e6 / $2, $3 / $4, $5 / $4
  }
  END {
    printf "all:     own CPU ms/s  program %.2f  copy A %.2f  copy B %.2f   program/A %.3f  program/B %.3f  B/A %.3f\n",
      p / 1e6 / s, a / 1e6 / s, b / 1e6 / s, p / a, p / b, b / a
  }' "$records"

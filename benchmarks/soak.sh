#!/usr/bin/env bash
# Soak under Wine: the program runs through years of simulated time, its clock sped up by
# libfaketime (the faketime wrapper shares one fake start among every process it starts: the
# watcher and the program it launches). In a time zone with daylight saving, from a start before
# a 29 February, it checks:
#   - the day icon: qvx_soak_watch is the task bar and compares, on every poll, the picture shown
#     with the local day's file (days seen, days right, month ends, 29 Februaries, offset changes);
#   - icons freed: Wine's +cursor trace of the program's process names every icon loaded from a
#     file ("loaded ... -> HANDLE") and every one destroyed; once the program has closed, none
#     may be left;
#   - GDI objects: Wine's +gdi trace counts the process's live GDI objects at each allocation and
#     release ("N/65536"); sampled with the resident set (VmRSS) every --sample simulated days.
# Wine's GetGuiResources is not implemented, hence the traces.
#
# usage: benchmarks/soak.sh BUILD_DIR [--years N] [--day SECONDS] [--start 'YYYY-MM-DD hh:mm:ss']
#                            [--tz ZONE] [--sample DAYS] [--comparator yes] [--state DIR]
# --comparator yes runs the bare comparator (qvx_bare_timer, one fixed icon) under the same clock
# instead of the program, and --comparator day-icons the comparator doing the program's daily
# Win32 work (load the day's file, modify the icon, destroy the old picture): Wine's own share of
# any growth. With the fixed icon the day checks mean nothing.
# One simulated day every --day real seconds (2 by default: ten years take about two hours).
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/bench_common.sh"

years=10
day=2
start='2027-02-20 00:00:00'
tz=Europe/Berlin
sample=30
comparator=no
bench_parse_args "soak.sh BUILD_DIR [--years N] [--day SECONDS] [--start TIME] [--tz ZONE] [--sample DAYS] [--comparator yes] [--state DIR]" \
  "years day start tz sample comparator" "$@"
command -v faketime >/dev/null || bench_die "faketime is missing (tools/setup.sh installs it)"
bench_prepare
watch_exe=$(dirname "$bare_exe")/qvx_soak_watch.exe
[[ -f $watch_exe ]] || bench_die "$watch_exe is missing: build the win64 tree first"

rate=$(awk -v d="$day" 'BEGIN { printf "%.0f", 86400 / d }')
seconds=$(awk -v y="$years" -v d="$day" 'BEGIN { printf "%.0f", y * 365.25 * d }')
echo "soak: $years simulated years from $start ($tz), a day every $day s (x$rate): $seconds s"

watched=("$(bench_windows_path "$program_exe")")
window=FormQuorvCaller
name=QuorvexV3_SysTray
if [[ $comparator != no ]]; then
  watched=("$(bench_windows_path "$bare_exe")" --icon "$(bench_windows_path "$(dirname "$program_exe")/icons/quorvex1.ico")")
  [[ $comparator != day-icons ]] || watched+=(--day-icons)
  window=QvxBareTimer
  name=qvx_bare_timer
fi
trace=$bench_logs/soak-trace.txt
watch_out=$bench_logs/soak-watch.txt
# The program is the watcher's child: it inherits the clock and the traces. +pid tells the two
# processes' trace lines apart.
TZ=$tz FAKETIME_DONT_FAKE_MONOTONIC=1 WINEDEBUG=+pid,+gdi,+cursor \
  setsid faketime -f "@$start x$rate" "$qvx_wine" "$watch_exe" "$(bench_windows_path "$(dirname "$program_exe")/icons")" \
  $(( seconds + 120 )) "${watched[@]}" </dev/null >"$watch_out" 2>"$trace" &
watch_pid=$!

program_pid() {
  local pid
  for pid in $(bench_prefix_pids); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "$name" && { echo "$pid"; return; }
  done
  return 1
}
bench_wait_for 30 program_pid >/dev/null || bench_die "the program did not start (see $watch_out)"
pid=$(program_pid)
bench_wait_for 30 grep -qs 'program pid' "$watch_out" || bench_die "the watcher did not start (see $watch_out)"
win_pid=$(sed -n 's/.*program pid \([0-9]*\).*/\1/p' "$watch_out")
prefix=$(printf '%04x:' "$win_pid")

# The program's live GDI objects as of its last allocation or release.
gdi_count() {
  tail -c 400000 "$trace" | grep "^$prefix.*_gdi_handle" | tail -n 1 | sed -n 's/.* \([0-9]*\)\/65536$/\1/p' || true

}
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

echo "simulated-day  VmRSS-kB  GDI-objects"
samples=$bench_logs/soak-samples.txt
: >"$samples"
end=$(( $(bench_now_ns) + seconds * 1000000000 ))
next=$(bench_now_ns)
step=$(awk -v s="$sample" -v d="$day" 'BEGIN { printf "%.0f", s * d * 1000000000 }')
simulated=0
while (( $(bench_now_ns) < end )); do
  bench_is_running "$pid" || bench_die "the program ended early (see $watch_out)"
  line="$simulated $(rss_kb "$pid") $(gdi_count)"
  echo "$line" | tee -a "$samples"
  simulated=$(( simulated + sample ))
  next=$(( next + step ))
  while (( $(bench_now_ns) < next )); do sleep 0.2; done
done

bench_driver close "$window" || bench_note "could not ask the program to close"
bench_wait_for 30 eval '! bench_is_running $pid' || bench_note "the program did not close"
bench_wait_for 30 eval '! bench_is_running $watch_pid' || bench_note "the watcher did not end"
cat "$watch_out"

# Icons loaded from a file against icons destroyed, in the program's own trace lines.
grep "^$prefix" "$trace" | awk '
  /:CURSORICON_LoadFromFile loaded / { h = $NF; sub(/^0+/, "", h); live[tolower(h)] = 1; loaded++ }
  /:NtUserDestroyCursor / { h = $NF; sub(/^0x/, "", h); if (tolower(h) in live) { delete live[tolower(h)]; freed++ } }
  END { left = 0; for (h in live) left++; printf "icons loaded from files %d, destroyed %d, left %d\n", loaded, freed, left }'
awk 'NR > 1 { if (min == "" || $2 < min) min = $2; if ($2 > max) max = $2; if (gmin == "" || $3 < gmin) gmin = $3; if ($3 > gmax) gmax = $3; last = $2; lastg = $3 }
     NR == 2 { first = $2; firstg = $3 }
     END { printf "VmRSS after the first sample: first %d kB, last %d kB, min %d, max %d; GDI objects first %d, last %d, min %d, max %d\n", first, last, min, max, firstg, lastg, gmin, gmax }' "$samples"

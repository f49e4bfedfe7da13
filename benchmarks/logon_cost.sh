#!/usr/bin/env bash
# What a logon costs: the processor time and the bytes read by the program from its process's
# creation to its first idle tick with the calendar connected, side by side with the bare
# comparator (qvx_bare_timer.exe --icon FILE), started alternately. Windows rates a program
# started at logon by these two ("Startup impact"; "Low" is under 300 ms and under 300 KB).
#
# usage: benchmarks/logon_cost.sh BUILD_DIR [--runs N] [--root ROOT] [--state DIR]
#   BUILD_DIR  a built win64 tree with benchmarks in it (this script builds nothing), or with
#              --root a win32 tree, run under the emulated 32-bit Wine in ROOT
#              (/var/cache/quorvex-wine32/root): QEMU's processor time, not a Windows PC's
#   --runs     starts of each (10); --state: the test bed's directory (build/bench-winebed)
#
# Each start finds the calendar not running, as at a logon: the program's connect starts the
# substitute server, whose cost is reported on its own. The program's own files (executable, day
# icons) and the server's executable are written back and dropped from the page cache before
# every start, so read_bytes counts what a cold start of ours reads from storage; Wine's DLLs stay
# cached, as Windows' system DLLs are in memory at logon. Wine's desktop (explorer) is kept up by
# Notepad.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/bench_common.sh"

runs=10
root=
bench_parse_args "logon_cost.sh BUILD_DIR [--runs N] [--root ROOT] [--state DIR]" "runs root" "$@"
[[ -z $root ]] || bench_root=$(readlink -f "$root")
bench_prepare
records=$bench_state/logon-cost.tsv
icons_dir=$(dirname "$program_exe")/icons
icon=$icons_dir/quorvex$(date +%-d).ico
exec {idle_fd}<> <(:)  # read -t on it is a sleep without a fork

# One line per sample of process $1: wall µs, utime+stime in clock ticks (exited threads
# included), the live threads' run time in ns, rchar, read_bytes.
sample() {
  local pid=$1 line run rest sum=0 key value rchar=0 rbytes=0 f
  read -r line <"/proc/$pid/stat" 2>/dev/null || return 1
  local -a s=(${line##*) })
  for f in /proc/"$pid"/task/*/schedstat; do
    read -r run rest <"$f" 2>/dev/null && (( sum += run )) || true
  done
  while read -r key value; do
    case $key in rchar:) rchar=$value ;; read_bytes:) rbytes=$value ;; esac
  done <"/proc/$pid/io" 2>/dev/null || return 1
  echo "${EPOCHREALTIME/./} $(( s[11] + s[12] )) $sum $rchar $rbytes"
}

has_attach() {
  local line
  [[ -f $1 ]] || return 1
  while read -r line; do [[ $line == *" Attach"* ]] && return 0; done <"$1"
  return 1
}

substitute_pid() {
  local pid
  for pid in $(bench_prefix_pids); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q QuorvexSubstitute && { echo "$pid"; return 0; }
  done
  return 1
}

drop_cached() {
  local f
  for f in "$program_exe" "$bare_exe" "$substitute_exe" "$icons_dir"/*; do
    # Written back first: a freshly built file's dirty pages cannot be dropped.
    sync -d "$f" 2>/dev/null || true
    dd if="$f" iflag=nocache count=0 status=none 2>/dev/null || true
  done
}

resident=
is_quiet() {
  local pid
  for pid in $(bench_prefix_pids); do [[ $resident == *" $pid "* ]] || return 1; done
}
wait_quiet() {
  bench_wait_for 30 is_quiet && return 0
  bench_note "still running after 30 s (counted as resident from now on): $(bench_prefix_pids | tr '\n' ' ')"
  resident=" $(bench_prefix_pids | tr '\n' ' ') "
}

# Starts $1 (program or bare) for run $2 and samples it (and the calendar's server) every 10 ms
# until 3 s after it is ready: the program once the journal shows its Attach, the bare at once.
# Then asks it to close and waits until the prefix is back to its resident processes.
measure() {
  local kind=$1 run=$2 pid title journal ready= server= end now
  local own=$bench_state/logon-$kind-$run.own calendar=$bench_state/logon-$kind-$run.server
  local wine=$bench_state/logon-$kind-$run.wineserver
  : >"$own"; : >"$calendar"; : >"$wine"
  drop_cached
  sample "$bench_wineserver_pid" >>"$wine"
  if [[ $kind == program ]]; then
    journal=$bench_state/logon-journal-$run.txt
    rm -f "$journal"
    QVX_JOURNAL=$(bench_windows_path "$journal")
    export QVX_JOURNAL
    bench_launch "logon-program-$run" "$program_exe"
    unset QVX_JOURNAL
    title=$bench_main_title
  else
    bench_launch "logon-bare-$run" "$bare_exe" --icon "$(bench_windows_path "$icon")"
    title=QvxBareTimer
  fi
  pid=$launched_pid
  end=$(( ${EPOCHREALTIME/./} + 40000000 ))
  while sample "$pid" >>"$own"; do
    now=${EPOCHREALTIME/./}
    if [[ -z $ready ]]; then
      if [[ $kind == bare ]] || has_attach "$journal"; then ready=$now; fi
    fi
    if [[ $kind == program && -z $server ]]; then server=$(substitute_pid || true); fi
    [[ -z $server ]] || sample "$server" >>"$calendar" || true
    sample "$bench_wineserver_pid" >>"$wine"
    [[ -z $ready ]] || (( now < ready + 3000000 )) || break
    (( now < end )) || break
    read -rt 0.01 -u "$idle_fd" || true
  done
  [[ -n $ready ]] || bench_die "$kind did not get ready within 40 s (see $bench_logs)"
  bench_driver close "$title" || bench_note "could not ask $title to close"
  bench_wait_for 20 eval '! bench_is_running $pid' || { bench_note "$title did not close: killed"; kill "$pid" 2>/dev/null || true; }
  wait_quiet
  # The end of the start: the first sample from the moment it was ready after which its CPU grows
  # in 330 ms (three ticks of the 110 ms timer) by under 1 ms plus twice what idling costs it
  # then (its rate over the last second sampled: about 1 ms a tick under emulation).
  awk -v kind="$kind" -v run="$run" -v ready="$ready" -v calendar="$calendar" -v wine="$wine" '
    FILENAME == calendar { ct[++cn] = $1; cline[cn] = $0; next }
    FILENAME == wine { wt[++wn] = $1; wns[wn] = $3; next }
    { t[++n] = $1; ticks[n] = $2; ns[n] = $3; rchar[n] = $4; rb[n] = $5 }
    END {
      for (s = n; s > 1 && t[s] > t[n] - 1000000; s--) {}
      quiet = 1000000 + 2 * (ns[n] - ns[s]) / (t[n] - t[s]) * 330000
      e = 0
      for (i = 1; i <= n && !e; i++) {
        if (t[i] < ready) continue
        for (j = i; j <= n && t[j] < t[i] + 330000; j++) {}
        if (j <= n && ns[j] - ns[i] < quiet) e = i
      }
      if (!e) { print "no idle point for " kind " run " run > "/dev/stderr"; exit 1 }
      # The calendar server at the same moment (its whole start so far).
      split("0 0 0 0 0", c, " ")
      for (k = 1; k <= cn && ct[k] <= t[e]; k++) split(cline[k], c, " ")
      # The wineserver over the same span: it serves every process of the prefix, so an upper bound.
      for (k = 1; k <= wn && wt[k] <= t[e]; k++) w = wns[k] - wns[1]
      printf "%s\t%s\t%.1f\t%d\t%.2f\t%d\t%d\t%d\t%.2f\t%d\t%d\t%.2f\n", run, kind, (t[e] - t[1]) / 1000, ticks[e] * 10,
             ns[e] / 1e6, rb[e], rchar[e], c[2] * 10, c[3] / 1e6, c[5], c[4], w / 1e6
    }' "$calendar" "$wine" "$own" >>"$records"
}

desktop_runs() {
  local pid
  for pid in $(bench_prefix_pids); do [[ $(cat "/proc/$pid/comm" 2>/dev/null) == explorer.exe ]] && return 0; done
  return 1
}
bench_launch desktop notepad  # in the root: the 64-bit Notepad of its 64-bit prefix
bench_wait_for 30 desktop_runs || bench_die "Wine's desktop did not start"
sleep 2
resident=" $(bench_prefix_pids | tr '\n' ' ') "
printf 'run\tkind\tidle_ms\tcpu_ms_stat\tcpu_ms_threads\tread_bytes\trchar\tserver_cpu_ms_stat\tserver_cpu_ms_threads\tserver_read_bytes\tserver_rchar\twineserver_ms\n' >"$records"
echo "load before: $(uptime)"
for (( run = 1; run <= runs; run++ )); do
  # Alternate which goes first, so that neither always follows the other.
  if (( run % 2 )); then measure program "$run"; measure bare "$run"; else measure bare "$run"; measure program "$run"; fi
  echo "run $run of $runs done"
done
echo "load after: $(uptime)"
echo "records: $records"
column -t -s $'\t' "$records"
awk -F'\t' -v emulated="${bench_root:+1}" 'NR > 1 { k = $2; n[k]++; for (i = 3; i <= 12; i++) v[k, i, n[k]] = $i }
  function median(k, i,   m, a, j, x, y) {
    m = n[k]; for (j = 1; j <= m; j++) a[j] = v[k, i, j]
    for (x = 2; x <= m; x++) for (y = x; y > 1 && a[y - 1] > a[y]; y--) { t = a[y]; a[y] = a[y - 1]; a[y - 1] = t }
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  END {
    print "medians:"
    for (k in n) {
      cpu = median(k, 4) > median(k, 5) ? median(k, 4) : median(k, 5)
      rating = cpu < 300 && median(k, 6) < 300 * 1024 ? "Low" : "not Low"
      if (emulated) rating = "none (the CPU is QEMU'"'"'s, not a Windows PC'"'"'s)"
      printf "  %-7s idle after %.0f ms; CPU %.0f ms (stat) / %.1f ms (threads); read_bytes %d, rchar %d; wineserver %.1f ms; rating by own CPU and read_bytes: %s\n",
             k, median(k, 3), median(k, 4), median(k, 5), median(k, 6), median(k, 7), median(k, 12), rating
      if (k == "program")
        printf "  calendar server (its own cost): CPU %.0f ms (stat) / %.1f ms (threads); read_bytes %d, rchar %d\n",
               median(k, 8), median(k, 9), median(k, 10), median(k, 11)
    }
  }' "$records"

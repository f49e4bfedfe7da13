# Sourced by the Wine benchmarks: a test bed of their own, the built programs, and the Linux
# processes behind the Windows programs. Ends only what it started: the bed's Xvfb and the
# wineserver of the bed's own prefix with the programs in it (winebed.sh cleanup).

bench_dir=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
repo=$(readlink -f "$bench_dir/..")
winebed=$repo/tests/testbed/winebed.sh
source "$repo/tests/testbed/wine_loader.sh"
# The program's main window, by whose title the driver closes it (kMainWindowTitle).
bench_main_title=FormQuorvCaller

# How to run Wine: the machine's own, or, when a script sets bench_root before bench_prepare, the
# emulated 32-bit Wine inside that root, which sees the bed's state and the build directory at the
# same paths.
bench_root=
bench_wine=("$qvx_wine")

bench_die() { echo "$(basename "$0"): $*" >&2; exit 2; }
bench_note() { echo "$(basename "$0"): $*" >&2; }
bench_now_ns() { date +%s%N; }

# Sets program_exe, substitute_exe, driver_exe, bare_exe, latency_exe, recall_exe from a win64
# build dir.
bench_find_programs() {
  local build=$1
  [[ -d $build ]] || bench_die "no build directory $build"
  build=$(readlink -f "$build")
  program_exe=$build/app/QuorvexV3_SysTray.exe
  substitute_exe=$build/tests/substitute_calendar/QuorvexSubstitute.exe
  driver_exe=$build/tests/testbed/qvx_driver.exe
  bare_exe=$build/benchmarks/qvx_bare_timer.exe
  latency_exe=$build/benchmarks/qvx_hotkey_latency.exe
  recall_exe=$build/benchmarks/qvx_hotkey_recall.exe
  local exe missing=
  for exe in "$program_exe" "$substitute_exe" "$driver_exe" "$bare_exe" "$latency_exe" "$recall_exe"; do
    [[ -f $exe ]] || missing=1
  done
  if [[ -n $missing ]]; then
    # The benchmarks are not part of a default build: turned on in this tree, built once.
    bench_note "building the benchmarks in $build (QVX_BENCHMARKS=ON)"
    cmake -S "$repo" -B "$build" -DQVX_BENCHMARKS=ON >/dev/null || bench_die "could not configure $build"
    cmake --build "$build" -j "${QVX_JOBS:-4}" >&2 || bench_die "could not build $build"
  fi
  for exe in "$program_exe" "$substitute_exe" "$driver_exe" "$bare_exe" "$latency_exe" "$recall_exe"; do
    [[ -f $exe ]] || bench_die "$exe is missing after building $build"
  done
}

# Windows path of a Unix path, through Wine's Z: drive.
bench_windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

# Prepares the bed in $1 (a prefix with the substitute registered, its own Xvfb, a persistent
# wineserver) and exports its environment; tears it down when the script exits.
bench_start_bed() {
  bench_state=$1
  mkdir -p "$bench_state"
  bench_state=$(readlink -f "$bench_state")
  exec 9>"$bench_state/bench.lock"
  flock -n 9 || bench_die "another benchmark is using $bench_state"
  bench_logs=$bench_state/logs
  # Our own display: never a display (or a Wine session) someone else is using.
  unset DISPLAY
  trap bench_stop_bed EXIT
  trap 'exit 130' INT TERM
  local root_args=()
  if [[ -n $bench_root ]]; then
    root_args=(--root "$bench_root" --bind "$(dirname "$(dirname "$program_exe")")")
    bench_wine=(bash "$repo/tests/testbed/in_root.sh" "$bench_root" "$bench_state" "${root_args[3]}" -- wine)
  fi
  bash "$winebed" --state "$bench_state" "${root_args[@]}" setup --register "$substitute_exe" >"$bench_state/setup.log" 2>&1 \
    || { cat "$bench_state/setup.log" >&2; bench_die "test bed setup failed"; }
  eval "$(bash "$winebed" --state "$bench_state" env)"
  bench_wineserver_pid=$(cat "$bench_state/wineserver.pid")
}

# wineserver -k for the bed's prefix also ends every program the benchmark started in it.
bench_stop_bed() {
  bash "$winebed" --state "$bench_state" cleanup >/dev/null 2>&1 || true
}

# Runs the test bed's driver to completion (output appended to logs/driver.log).
bench_driver() {
  timeout --kill-after=10 60 "${bench_wine[@]}" "$driver_exe" "$@" </dev/null >>"$bench_logs/driver.log" 2>&1
}

# Starts a Windows program in the background, output to logs/NAME.out; sets launched_pid to the
# Linux process that runs it (the loader keeps the shell's pid).
bench_launch() {
  local name=$1; shift
  setsid "${bench_wine[@]}" "$@" </dev/null >"$bench_logs/$name.out" 2>&1 &
  launched_pid=$!
}

bench_is_running() { [[ -d /proc/$1 ]] && [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) != Z ]]; }

# Polls until the command succeeds or $1 seconds pass.
bench_wait_for() {
  local seconds=$1; shift
  local end=$(( $(bench_now_ns) + seconds * 1000000000 ))
  until "$@"; do
    (( $(bench_now_ns) < end )) || return 1
    sleep 0.05
  done
}

# The Linux processes of the bed's prefix (Windows programs and the wineserver), one pid a line.
# Our own shells carry WINEPREFIX too: only Wine's loader and server count (and, in the root, the
# QEMU that runs an emulated 32-bit one).
bench_prefix_pids() {
  local file pid exe
  for file in $(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null || true); do
    pid=${file#/proc/}; pid=${pid%/environ}
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
    [[ $exe != "$bench_root"/usr/lib/wine/* && ( -z $bench_root || $exe != "$bench_root"/*qemu* ) ]] || echo "$pid"
  done
}

# The machine the figures come from.
bench_describe_machine() {
  local cpu memory
  cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
  memory=$(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)
  echo "machine: $(nproc) CPUs ($cpu), $memory, $("$qvx_wine" --version 2>/dev/null), Linux $(uname -r)${bench_root:+, 32-bit Wine emulated by QEMU in $bench_root}"
}

# Reads BUILD_DIR and the options: --state DIR for every script, and --NAME VALUE for each NAME
# in $2 (a space-separated list), into the variable NAME, which holds its default beforehand.
# Sets build and state.
bench_parse_args() {
  local usage=$1 names=" $2 " name
  shift 2
  state=$repo/build/bench-winebed
  build=
  while [[ $# -gt 0 ]]; do
    case $1 in
      --state) [[ $# -ge 2 ]] || bench_die "usage: $usage"; state=$2; shift 2 ;;
      --*)
        name=${1#--}
        [[ $names == *" $name "* && $# -ge 2 ]] || bench_die "unknown option $1 (usage: $usage)"
        printf -v "$name" '%s' "$2"
        shift 2
        ;;
      *) [[ -z $build ]] || bench_die "one build directory only"; build=$1; shift ;;
    esac
  done
  [[ -n $build ]] || bench_die "usage: $usage"
}

# Finds the programs, prepares the bed and turns both shortcuts on, so that the program's idle
# tick makes every key-state query it has.
bench_prepare() {
  bench_find_programs "$build"
  bench_describe_machine
  echo "setting up the test bed in $state"
  bench_start_bed "$state"
  bench_driver option-set OptionCtrlShiftC True || bench_die "could not set OptionCtrlShiftC"
  bench_driver option-set OptionWindowsC True || bench_die "could not set OptionWindowsC"
}

# Starts the program, with the substitute calendar journaling to $2, and waits until it is
# connected (Attach in the journal); sets launched_pid. $1 names its output file.
bench_launch_program() {
  local name=$1 journal=$2
  rm -f "$journal"
  QVX_JOURNAL=$(bench_windows_path "$journal")
  export QVX_JOURNAL
  bench_launch "$name" "$program_exe"
  unset QVX_JOURNAL
  bench_wait_for 30 grep -qs ' Attach' "$journal" || bench_die "the program did not connect to the calendar (see $journal)"
}

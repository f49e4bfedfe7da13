#!/usr/bin/env bash
# The Wine test bed: Wine prefixes copied from a cached template, each with an X display and a
# persistent wineserver of its own, so that tests run side by side; runs Windows programs with a
# deadline, output to files. Ends only what it started: its own Xvfbs by pid, and the wineservers
# of its own prefixes.
# With --root, Wine, the wineserver and Xvfb all run inside that Debian root (the 32-bit Wine of
# tools/setup_wine32.sh) through in_root.sh, with the state folder and each --bind folder seen at
# the same paths there. Without --root, QVX_WINE_ROOT names a root whose own 64-bit Wine runs
# the programs instead of the machine's (the Wine 10 of tools/setup_wine10.sh), entered the same
# way; its state is kept apart, in the folder DIR-NAME (NAME: the root's parent folder's name),
# so that one build's tests run under both Wines at once.
#
# usage: winebed.sh [--state DIR] [--bed NAME] [--root ROOT [--bind DIR]...] COMMAND ...
#   prepare [--register EXE]...   the bed's prepared prefix: a copy of the template in which each
#                                 EXE /RegServer has run. Once per test run, before the bed's tests.
#   run [--timeout SECONDS] [--name NAME] [--own-clock] [--] EXE [ARGS...]
#                                 EXE in an instance of its own: a copy of the prepared prefix, its
#                                 own Xvfb and wineserver, all ended and removed afterwards.
#                                 --own-clock: EXE and everything it starts run with libfaketime,
#                                 their clock moved by the offset written to the file named by
#                                 QVX_CLOCK_FILE (a 64-bit Wine whose system has libfaketime).
#   setup [--register EXE]...     prepare, then start an instance that stays (its files in DIR
#                                 itself), for use by hand: on $DISPLAY when set, else on an Xvfb
#   env                           that instance's environment as export lines
#   screenshot FILE.png           that instance's display
#   cleanup                       ends that instance
# DIR defaults to $QVX_WINEBED_STATE, else ./winebed; NAME to "main".
set -euo pipefail

script=$(readlink -f "${BASH_SOURCE[0]}")
state=${QVX_WINEBED_STATE:-$PWD/winebed}
bed=main

die() { echo "winebed: $*" >&2; exit 2; }

# Polls a command until it succeeds or the deadline (seconds) passes.
wait_for() {
  local seconds=$1; shift
  local end=$(( $(date +%s%N) + seconds * 1000000000 ))
  until "$@"; do
    (( $(date +%s%N) < end )) || return 1
    sleep 0.02
  done
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

wine_root=
wine64_root=
faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
binds=()

while [[ $# -gt 0 && $1 == --* ]]; do
  case $1 in
    --state) state=$2; shift 2 ;;
    --bed) bed=$2; shift 2 ;;
    --root) wine_root=$(readlink -f "$2"); shift 2 ;;
    --bind) binds+=("$2"); shift 2 ;;
    *) die "unknown option $1" ;;
  esac
done
[[ $# -gt 0 ]] || die "usage: winebed.sh [--state DIR] [--bed NAME] prepare|run|setup|env|screenshot|cleanup ..."
command=$1; shift
[[ $bed =~ ^[A-Za-z0-9_.-]+$ ]] || die "bad bed name '$bed'"
if [[ -z $wine_root && -n ${QVX_WINE_ROOT:-} ]]; then
  wine_root=$(readlink -f "$QVX_WINE_ROOT")
  wine64_root=1
  state=$state-$(basename "$(dirname "$wine_root")")
fi

mkdir -p "$state"
state=$(readlink -f "$state")
# What the installers' tests write down for the build's later checks belongs to the run under the
# machine's Wine; the other Wine's copy stays in its own state, where the two runs cannot meet.
if [[ -n $wine64_root && -n ${QVX_INSTALLED_ENTRIES:-} ]]; then
  export QVX_INSTALLED_ENTRIES=$state/installed_entries/$(basename "$QVX_INSTALLED_ENTRIES")
fi
template=$state/template
prepared=$state/$bed/prepared
logs=$state/logs
mkdir -p "$logs"

# QVX_WINEDEBUG: Wine's debug channels for a look at what Wine does, e.g. +menu,+win,+event,+timestamp,+pid
# (every process of the instance writes them to the test program's stderr log).
export WINEDEBUG=${QVX_WINEDEBUG:--all}
# winemenubuilder would write desktop menu entries into $HOME. Without winedbg a crashed
# program ends (and its test fails) instead of sitting frozen under the crash debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
export WINEARCH=win64

# The prefix to every wine, wineserver and Xvfb command: empty, or the way into the root; and the
# loader: the machine's own 64-bit one (wine_loader.sh), the 64-bit one of QVX_WINE_ROOT's Wine, or
# the root's wine, which takes its 32-bit loader.
in_root=()
clock_env=()
if [[ -n $wine64_root ]]; then
  wine=/usr/lib/wine/wine64
  [[ -x $wine_root$wine ]] || die "no 64-bit Wine in $wine_root (QVX_WINE_ROOT): run tools/setup_wine10.sh"
  in_root=(bash "$(dirname "$script")/in_root.sh" "$wine_root" "$state" "${binds[@]}" --)
elif [[ -n $wine_root ]]; then
  [[ -x $wine_root/usr/lib/wine/wine ]] || die "no 32-bit Wine in $wine_root: run tools/setup_wine32.sh"
  in_root=(bash "$(dirname "$script")/in_root.sh" "$wine_root" "$state" "${binds[@]}" --)
  wine=wine
else
  source "$(dirname "$script")/wine_loader.sh"
  wine=$qvx_wine
fi

create_template() {
  rm -rf "$template" "$template.stamp"
  mkdir -p "$template"
  : >"$logs/wineboot.log"
  # One server for every step, ended at the end: a step that started just as the previous step's
  # server was leaving (a few seconds after its last client) could fail.
  in_template wineserver -p || template_failed "wineserver"
  in_template "$wine" wineboot -i || template_failed "wineboot"
  # Without a window manager, hiding or destroying a managed window stalls about 2 s.
  in_template "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f || template_failed "reg add"
  # The same for processes started without this script's environment (a server started by COM
  # inherits it, but one started by hand from the prefix may not).
  in_template "$wine" reg add 'HKCU\Software\Wine\DllOverrides' /v winedbg.exe /t REG_SZ /d '' /f || template_failed "reg add"
  # Services that nothing under test uses (the event log, device and USB/HID buses, the network
  # drivers) cost every instance about 0.4 s of processor time at its start: not started.
  local service
  for service in Eventlog PlugPlay NDIS nsiproxy winebus winehid wineusb; do
    in_template "$wine" reg add "HKLM\\System\\CurrentControlSet\\Services\\$service" /v Start /t REG_DWORD /d 4 /f \
      || template_failed "reg add"
  done
  # The server writes the registry to disk as it ends.
  in_template wineserver -k || true
  in_template wineserver -w || true
  template_stamp >"$template.stamp"
}

in_template() { WINEPREFIX=$template "${in_root[@]}" "$@" </dev/null >>"$logs/wineboot.log" 2>&1; }

# The log goes with the message: the state folder may be gone by the time anyone looks.
template_failed() {
  die "$1 failed while making the template prefix; the end of $logs/wineboot.log:
$(tail -n 20 "$logs/wineboot.log")"
}

# The template is rebuilt whenever Wine or the way it is made changes.
template_stamp() {
  printf '%s\n%s\n%s\n' "$("${in_root[@]}" "$wine" --version)" \
    "$(declare -f create_template | sha256sum | cut -d' ' -f1)" "$wine_root"
}

# Copies the template to $1, first making it when it is missing or stale. The beds of one state
# folder share the template; whichever comes first makes it.
copy_template() {
  local to=$1 lock
  exec {lock}>"$state/template.lock"
  flock "$lock"
  if [[ ! -f $template.stamp || $(cat "$template.stamp") != "$(template_stamp)" ]]; then
    echo "winebed: creating the template prefix"
    create_template
  fi
  copy_prefix "$template" "$to"
  exec {lock}>&-
}

# A working copy of a prefix: hard links to its files, except the files Wine rewrites in place,
# which are copied.
copy_prefix() {
  local from=$1 to=$2 f
  rm -rf "$to"
  cp -al "$from" "$to"
  # Names the server's socket directory; the copy gets its own.
  rm -f "$to/wineserver"
  while IFS= read -r -d '' f; do
    cp --remove-destination "$from/${f#"$to"/}" "$f"
  done < <(find "$to" -maxdepth 1 -name '*.reg' -print0; find "$to/drive_c/windows" -maxdepth 1 -name '*.ini' -print0)
}

# True while process $1 runs the program named $2 (a zombie counts as ended).
is_running_as() {
  local pid=$1 name=$2 stat
  [[ -n $pid ]] && stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  # /proc/PID/stat: "pid (comm) state ...".
  local comm=${stat#*\(} ; comm=${comm%\)*}
  local rest=${stat##*) }
  [[ $comm == "$name"* && ${rest%% *} != Z ]]
}

# An instance: a prefix, an X display and a persistent wineserver, with their pids, in the
# folder $inst; its logs are named after $inst_name.
inst=
inst_name=

is_our_xvfb() { is_running_as "$1" Xvfb; }

stop_xvfb() {
  [[ -f $inst/xvfb.pid ]] || return 0
  local pid
  pid=$(cat "$inst/xvfb.pid")
  if is_our_xvfb "$pid"; then
    kill "$pid" 2>/dev/null || true
    wait_for 20 eval "! is_our_xvfb $pid" || kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$inst/xvfb.pid" "$inst/xvfb.display"
}

# Prints the display. -displayfd lets Xvfb pick a free display number itself (its lock files
# make the choice safe when several start at once).
start_xvfb() {
  local log=$logs/$inst_name.xvfb.log
  : >"$inst/xvfb.display"
  setsid "${in_root[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$inst/xvfb.display" </dev/null >"$log" 2>&1 &
  echo $! >"$inst/xvfb.pid"
  wait_for 20 grep -q '^[0-9]' "$inst/xvfb.display" || die "Xvfb did not start; see $log"
  echo ":$(head -n1 "$inst/xvfb.display")"
}

is_our_wineserver() {
  is_running_as "$(cat "$inst/wineserver.pid" 2>/dev/null)" wineserver
}

stop_wineserver() {
  [[ -d $inst/prefix ]] || return 0
  # Scoped to this prefix: ends its server and every Windows process of the prefix.
  WINEPREFIX=$inst/prefix "${in_root[@]}" wineserver -k </dev/null >/dev/null 2>&1 || true
  if wait_for 20 eval '! is_our_wineserver'; then
    # Debian's Wine keeps the server's socket in a folder of its own under /tmp, named in the
    # prefix's file "wineserver", and leaves it behind: one more for every instance.
    local socket_dir
    socket_dir=$(cat "$inst/prefix/wineserver" 2>/dev/null) || true
    [[ $socket_dir =~ ^wine-[A-Za-z0-9]{6}$ ]] && rm -rf -- "${TMPDIR:-/tmp}/$socket_dir"
  else
    echo "winebed: the wineserver of $inst/prefix is still running" >&2
  fi
  rm -f "$inst/wineserver.pid"
}

start_wineserver() {
  local log=$logs/$inst_name.wineserver.log
  # -p only takes effect when it starts the server itself: no other server may run for the prefix.
  # -f keeps it in the foreground of its own session so that its pid is known.
  WINEPREFIX=$inst/prefix setsid "${in_root[@]}" wineserver -f -p </dev/null >>"$log" 2>&1 &
  echo $! >"$inst/wineserver.pid"
  local pid=$!
  wait_for 20 eval "[[ -S /proc/$pid/cwd/socket ]]" || die "wineserver did not start; see $log"
}

# Starts the instance on a copy of prefix $1; on $DISPLAY when $2 is "shared" and it is set,
# else on an Xvfb of its own. Exports WINEPREFIX and DISPLAY.
start_instance() {
  local from=$1 display_mode=$2 display
  stop_instance  # one that a cut-short run left behind
  mkdir -p "$inst"
  copy_prefix "$from" "$inst/prefix"
  if [[ $display_mode == shared && -n ${DISPLAY:-} ]]; then
    display=$DISPLAY
  else
    display=$(start_xvfb)
  fi
  export DISPLAY=$display WINEPREFIX=$inst/prefix
  start_wineserver
  printf 'export WINEPREFIX=%q\nexport DISPLAY=%q\nexport WINEDEBUG=%q\nexport WINEDLLOVERRIDES=%q\n' \
    "$WINEPREFIX" "$DISPLAY" "$WINEDEBUG" "$WINEDLLOVERRIDES" >"$inst/env"
  if [[ -n $wine_root ]]; then
    printf '# run wine inside the root: bash %q %q DIR... -- %q ...\n' "${in_root[1]}" "$wine_root" "$wine" >>"$inst/env"
  else
    printf '# run programs with the 64-bit loader: %q PROGRAM.exe\n' "$wine" >>"$inst/env"
  fi
}

stop_instance() {
  stop_wineserver
  stop_xvfb
  rm -f "$inst/env"
}

load_env() {
  [[ -f $inst/env ]] || die "no test bed in $inst: run setup first"
  # shellcheck disable=SC1090
  source "$inst/env"
}

# Runs a Windows program with output to files (never to a pipe: background Wine processes would
# inherit it), then prints the output. Returns the program's exit code.
run_program() {
  local seconds=$1 name=$2; shift 2
  local out=$logs/$name.out err=$logs/$name.err rc=0
  local start
  start_wine() {
    start=$(now_ms)
    timeout --kill-after=10 "$seconds" "${in_root[@]}" "${clock_env[@]}" "$wine" "$@" </dev/null >"$out" 2>"$err"
  }
  start_wine "$@" || rc=$?
  # Under load Wine now and then loses a new process in its own start-up (one start in several
  # thousand here): exit code 1 a few milliseconds after the start, not a word printed, none of the
  # program run. Such a start is tried once more; a program that ran is never run again.
  if (( rc == 1 && $(now_ms) - start < 1000 )) && [[ ! -s $out && ! -s $err ]]; then
    echo "winebed: Wine lost $name in its start-up; starting it once more"
    rc=0
    start_wine "$@" || rc=$?
  fi
  cat "$out"
  if [[ -s $err ]]; then echo "--- stderr of $name:"; cat "$err"; fi
  echo "winebed: $name exited with $rc after $(( $(now_ms) - start )) ms"
  if (( rc == 124 || rc == 137 )); then
    echo "winebed: $name did not finish within $seconds s"
  fi
  return "$rc"
}

# The bed's prepared prefix, made anew: the template with each server registered. Also ends the
# instances of the bed that a cut-short run left behind.
# Arguments: --register EXE, any number of times.
prepare() {
  local exe registers=() start
  start=$(now_ms)
  while [[ $# -gt 0 ]]; do
    [[ $1 == --register && $# -ge 2 ]] || die "$command: unknown argument $1"
    exe=$2; shift 2
    [[ -f $exe ]] || die "$exe does not exist: build it first"
    registers+=("$(readlink -f "$exe")")
  done
  shopt -s nullglob
  for inst in "$state/$bed"/tests/*/; do
    inst=${inst%/}
    stop_instance
    rm -rf "$inst"
  done
  shopt -u nullglob
  inst=$state/$bed/preparing
  inst_name=$bed-prepare
  stop_instance
  rm -rf "$inst"
  mkdir -p "$inst"
  # wineboot and the servers' registration may open windows: an Xvfb of our own.
  DISPLAY=$(start_xvfb)
  export DISPLAY
  copy_template "$inst/prefix"
  echo "winebed: template copied after $(( $(now_ms) - start )) ms"
  export WINEPREFIX=$inst/prefix
  start_wineserver
  for exe in "${registers[@]}"; do
    run_program 60 "$bed-register-$(basename "$exe" .exe)" "$exe" /RegServer || die "$exe /RegServer failed"
  done
  # The server writes the registry to disk as it ends.
  stop_instance
  rm -rf "$prepared"
  mv "$inst/prefix" "$prepared"
  rm -rf "$inst"
  echo "winebed: bed $bed prepared after $(( $(now_ms) - start )) ms"
}

case $command in
  prepare)
    prepare "$@"
    ;;

  run)
    seconds=120
    name=
    own_clock=
    while [[ $# -gt 0 ]]; do
      case $1 in
        --timeout) seconds=$2; shift 2 ;;
        --name) name=$2; shift 2 ;;
        --own-clock) own_clock=1; shift ;;
        --) shift; break ;;
        *) break ;;
      esac
    done
    [[ $# -gt 0 ]] || die "run: no program given"
    [[ -n $name ]] || name=$(basename "$1" .exe)
    [[ -d $prepared ]] || die "no prepared prefix for bed $bed in $state: run prepare first"
    inst=$state/$bed/tests/$name
    inst_name=$name
    trap 'stop_instance; rm -rf "$inst"' EXIT
    start=$(now_ms)
    start_instance "$prepared" own
    echo "winebed: prefix $WINEPREFIX on display $DISPLAY ready after $(( $(now_ms) - start )) ms"
    if [[ -n $own_clock ]]; then
      # The program's own processes see the clock moved by the offset in this file, which the
      # test rewrites ("+1d", "-3d"); the wineserver and the machine keep the real time.
      # A 64-bit Wine only: the library is the 64-bit one, of the system the Wine runs in.
      [[ -f $wine_root$faketime_lib && ( -z $wine_root || -n $wine64_root ) ]] \
        || die "run: --own-clock needs a 64-bit Wine and libfaketime ($wine_root$faketime_lib)"
      clock_file=$inst/clock
      echo "+0" >"$clock_file"
      clock_env=(env "LD_PRELOAD=$faketime_lib" "FAKETIME_TIMESTAMP_FILE=$clock_file" FAKETIME_NO_CACHE=1
                 FAKETIME_DONT_FAKE_MONOTONIC=1 "QVX_CLOCK_FILE=$clock_file")
    fi
    rc=0
    run_program "$seconds" "$name" "$@" || rc=$?
    exit "$rc"
    ;;

  setup)
    display=${DISPLAY:-}
    prepare "$@"
    inst=$state
    inst_name=main
    if [[ -n $display ]]; then export DISPLAY=$display; else unset DISPLAY; fi
    start_instance "$prepared" shared
    echo "winebed: prefix $WINEPREFIX on display $DISPLAY ready"
    ;;

  env)
    inst=$state
    load_env
    cat "$inst/env"
    ;;

  screenshot)
    [[ $# -eq 1 ]] || die "screenshot: give the file to write"
    inst=$state
    load_env
    if command -v import >/dev/null; then
      import -display "$DISPLAY" -window root "$1"
    else
      xwd -display "$DISPLAY" -root -out "$1"
    fi
    echo "winebed: display $DISPLAY written to $1"
    ;;

  cleanup)
    inst=$state
    stop_instance
    rm -rf "$inst/prefix"
    echo "winebed: cleaned up $state"
    ;;

  *)
    die "unknown command $command"
    ;;
esac

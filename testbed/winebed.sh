#!/usr/bin/env bash
# The Wine test bed: one Wine prefix per test run (a copy of a cached template prefix), an X
# display, a persistent wineserver; runs Windows programs with a deadline, output to files.
# Ends only what it started: its own Xvfb by pid, and the wineserver of its own prefix.
# With --root, Wine, the wineserver and Xvfb all run inside that Debian root (the 32-bit Wine of
# tools/setup_wine32.sh) through in_root.sh, with the state folder and each --bind folder seen at
# the same paths there.
#
# usage: winebed.sh [--state DIR] [--root ROOT [--bind DIR]...] COMMAND ...
#        winebed.sh [--state DIR] setup [--register EXE]...
#        winebed.sh [--state DIR] run [--timeout SECONDS] [--name NAME] [--fresh-after] [--clock-file FILE]
#                                    [--] EXE [ARGS...]
#        (--clock-file: the program and everything it starts run with libfaketime, their clock
#        moved by the offset the program writes to FILE, named by QVX_CLOCK_FILE; 64-bit Wine only)
#        winebed.sh [--state DIR] env        (prints export lines, for use by hand)
#        winebed.sh [--state DIR] screenshot FILE.png
#        winebed.sh [--state DIR] cleanup
# DIR defaults to $QVX_WINEBED_STATE, else ./winebed.
set -euo pipefail
shopt -s extglob

script=$(readlink -f "${BASH_SOURCE[0]}")
state=${QVX_WINEBED_STATE:-$PWD/winebed}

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
faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
binds=()

while [[ $# -gt 0 && $1 == --* ]]; do
  case $1 in
    --state) state=$2; shift 2 ;;
    --root) wine_root=$(readlink -f "$2"); shift 2 ;;
    --bind) binds+=("$2"); shift 2 ;;
    *) die "unknown option $1" ;;
  esac
done
[[ $# -gt 0 ]] || die "usage: winebed.sh [--state DIR] setup|run|env|cleanup ..."
command=$1; shift

mkdir -p "$state"
state=$(readlink -f "$state")
template=$state/template
prefix=$state/prefix
logs=$state/logs
envfile=$state/env

export WINEDEBUG=-all
# winemenubuilder would write desktop menu entries into $HOME. Without winedbg a crashed
# program ends (and its test fails) instead of sitting frozen under the crash debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
export WINEARCH=win64

# The prefix to every wine, wineserver and Xvfb command: empty, or the way into the root.
in_root=()
clock_env=()
if [[ -n $wine_root ]]; then
  [[ -x $wine_root/usr/lib/wine/wine ]] || die "no 32-bit Wine in $wine_root: run tools/setup_wine32.sh"
  in_root=(bash "$(dirname "$script")/in_root.sh" "$wine_root" "$state" "${binds[@]}" --)
fi

# The template is rebuilt whenever Wine or this script changes.
template_stamp() {
  printf '%s\n%s\n%s\n' "$("${in_root[@]}" wine --version)" "$(sha256sum "$script" | cut -d' ' -f1)" "$wine_root"
}

create_template() {
  rm -rf "$template" "$template.stamp"
  mkdir -p "$template"
  WINEPREFIX=$template "${in_root[@]}" wineboot -i </dev/null >"$logs/wineboot.log" 2>&1 \
    || die "wineboot failed; see $logs/wineboot.log"
  # Without a window manager, hiding or destroying a managed window stalls about 2 s.
  WINEPREFIX=$template "${in_root[@]}" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    </dev/null >>"$logs/wineboot.log" 2>&1 || die "reg add failed; see $logs/wineboot.log"
  # The same for processes started without this script's environment (a server started by COM
  # inherits it, but one started by hand from the prefix may not).
  WINEPREFIX=$template "${in_root[@]}" wine reg add 'HKCU\Software\Wine\DllOverrides' /v winedbg.exe /t REG_SZ /d '' /f \
    </dev/null >>"$logs/wineboot.log" 2>&1 || die "reg add failed; see $logs/wineboot.log"
  # The server writes the registry to disk when it exits.
  WINEPREFIX=$template "${in_root[@]}" wineserver -w
  template_stamp >"$template.stamp"
}

# A fresh working prefix per run: hard links to the template's files, except the files Wine
# rewrites in place, which are copied.
create_prefix() {
  rm -rf "$prefix"
  cp -al "$template" "$prefix"
  # Names the server's socket directory; the working prefix gets its own.
  rm -f "$prefix/wineserver"
  local f
  while IFS= read -r -d '' f; do
    cp --remove-destination "$template/${f#"$prefix"/}" "$f"
  done < <(find "$prefix" -maxdepth 1 -name '*.reg' -print0; find "$prefix/drive_c/windows" -maxdepth 1 -name '*.ini' -print0)
}

# True while process $1 runs the program named $2 (a zombie counts as ended).
is_running_as() {
  local pid=$1 name=$2 stat
  [[ -n $pid ]] && stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  # /proc/PID/stat: "pid (comm) state ...". The brackets are escaped: under extglob "*(" opens a
  # pattern, and the test never matched (so an Xvfb or wineserver was never seen as ours).
  local comm=${stat#*\(} ; comm=${comm%\)*}
  local rest=${stat##*) }
  [[ $comm == "$name"* && ${rest%% *} != Z ]]
}

is_our_xvfb() { is_running_as "$1" Xvfb; }

stop_xvfb() {
  [[ -f $state/xvfb.pid ]] || return 0
  local pid
  pid=$(cat "$state/xvfb.pid")
  if is_our_xvfb "$pid"; then
    kill "$pid" 2>/dev/null || true
    wait_for 20 eval "! is_our_xvfb $pid" || kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$state/xvfb.pid" "$state/xvfb.display"
}

start_xvfb() {
  : >"$state/xvfb.display"
  # -displayfd lets Xvfb pick a free display number itself.
  setsid "${in_root[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$state/xvfb.display" </dev/null >"$logs/xvfb.log" 2>&1 &
  echo $! >"$state/xvfb.pid"
  wait_for 20 grep -q '^[0-9]' "$state/xvfb.display" || die "Xvfb did not start; see $logs/xvfb.log"
  echo ":$(head -n1 "$state/xvfb.display")"
}

is_our_wineserver() {
  is_running_as "$(cat "$state/wineserver.pid" 2>/dev/null)" wineserver
}

stop_wineserver() {
  [[ -d $prefix ]] || return 0
  # Scoped to this prefix: ends its server and every Windows process of the prefix.
  WINEPREFIX=$prefix "${in_root[@]}" wineserver -k </dev/null >/dev/null 2>&1 || true
  wait_for 20 eval '! is_our_wineserver' || echo "winebed: the wineserver of $prefix is still running" >&2
  rm -f "$state/wineserver.pid"
}

start_wineserver() {
  # -p only takes effect when it starts the server itself: no other server may run for $prefix.
  # -f keeps it in the foreground of its own session so that its pid is known.
  WINEPREFIX=$prefix setsid "${in_root[@]}" wineserver -f -p </dev/null >>"$logs/wineserver.log" 2>&1 &
  echo $! >"$state/wineserver.pid"
  local pid=$!
  wait_for 20 eval "[[ -S /proc/$pid/cwd/socket ]]" || die "wineserver did not start; see $logs/wineserver.log"
}

# Windows programs still running in this prefix, other than Wine's own (under C:\windows\):
# "pid command line" per line.
# A native Wine process runs Wine's loader and shows its Windows command line. An emulated one
# (32-bit, in the root) runs QEMU, and shows QEMU's arguments: the interpreter, then Wine's
# loader paths, then the program's command line.
leftover_programs() {
  local file dir exe cmd
  local -a args
  for file in $(grep -lzxF "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null); do
    dir=${file%/environ}
    exe=$(readlink "$dir/exe" 2>/dev/null) || continue
    exe=${exe#"$wine_root"}
    [[ $exe == /usr/lib/wine/wine* || ( -n $wine_root && $exe == /usr/bin/qemu-i386* ) ]] || continue
    [[ $exe != */wineserver* ]] || continue
    is_running_as "${dir#/proc/}" "" || continue
    mapfile -d '' -t args <"$dir/cmdline" 2>/dev/null || continue
    if [[ $exe == /usr/bin/qemu-* ]]; then
      args=("${args[@]:1}")
      while [[ ${#args[@]} -gt 0 && ${args[0]} == */wine?(64)?(-preloader) ]]; do args=("${args[@]:1}"); done
    fi
    cmd=${args[*]}
    shopt -s nocasematch
    [[ $cmd == 'C:\windows\'* ]] || echo "${dir#/proc/} $cmd"
    shopt -u nocasematch
  done
}

load_env() {
  [[ -f $envfile ]] || die "no test bed in $state: run setup first"
  # shellcheck disable=SC1090
  source "$envfile"
}

# Runs a Windows program with output to files (never to a pipe: background Wine processes would
# inherit it), then prints the output. Returns the program's exit code.
run_program() {
  local seconds=$1 name=$2; shift 2
  local out=$logs/$name.out err=$logs/$name.err rc=0
  local start
  start=$(now_ms)
  timeout --kill-after=10 "$seconds" "${in_root[@]}" "${clock_env[@]}" wine "$@" </dev/null >"$out" 2>"$err" || rc=$?
  cat "$out"
  if [[ -s $err ]]; then echo "--- stderr of $name:"; cat "$err"; fi
  echo "winebed: $name exited with $rc after $(( $(now_ms) - start )) ms"
  if (( rc == 124 || rc == 137 )); then
    echo "winebed: $name did not finish within $seconds s"
  fi
  # Each test starts from a prefix where none of the programs of the previous one still runs.
  if ! wait_for 10 eval '[[ -z $(leftover_programs) ]]'; then
    echo "winebed: still running after $name, ended with the prefix's processes:"
    leftover_programs | sed 's/^/    /'
    stop_wineserver
    start_wineserver
  fi
  return "$rc"
}

case $command in
  setup)
    registers=()
    while [[ $# -gt 0 ]]; do
      case $1 in
        --register) registers+=("$(readlink -f "$2")"); shift 2 ;;
        *) die "setup: unknown argument $1" ;;
      esac
    done
    start=$(now_ms)
    # A previous run that was cut short may have left its processes behind.
    stop_wineserver
    stop_xvfb
    rm -f "$envfile"
    mkdir -p "$logs"
    rm -f "$logs"/*

    if [[ -n ${DISPLAY:-} ]]; then
      display=$DISPLAY
    else
      display=$(start_xvfb)
    fi
    export DISPLAY=$display

    if [[ ! -f $template.stamp || $(cat "$template.stamp") != "$(template_stamp)" ]]; then
      echo "winebed: creating the template prefix"
      create_template
      echo "winebed: template ready after $(( $(now_ms) - start )) ms"
    fi
    create_prefix
    start_wineserver
    printf 'export WINEPREFIX=%q\nexport DISPLAY=%q\nexport WINEDEBUG=%q\nexport WINEDLLOVERRIDES=%q\n' \
      "$prefix" "$display" "$WINEDEBUG" "$WINEDLLOVERRIDES" >"$envfile"
    if [[ -n $wine_root ]]; then
      printf '# run wine inside the root: bash %q %q DIR... -- wine ...\n' "${in_root[1]}" "$wine_root" >>"$envfile"
    fi
    echo "winebed: prefix $prefix on display $display ready after $(( $(now_ms) - start )) ms"

    export WINEPREFIX=$prefix
    for exe in "${registers[@]}"; do
      [[ -f $exe ]] || die "setup: $exe does not exist (build it first)"
      run_program 60 "register-$(basename "$exe" .exe)" "$exe" /RegServer || die "setup: $exe /RegServer failed"
    done
    echo "winebed: setup done after $(( $(now_ms) - start )) ms"
    ;;

  run)
    seconds=120
    name=
    fresh_after=
    clock_file=
    while [[ $# -gt 0 ]]; do
      case $1 in
        --timeout) seconds=$2; shift 2 ;;
        --clock-file) clock_file=$2; shift 2 ;;
        --name) name=$2; shift 2 ;;
        --fresh-after) fresh_after=1; shift ;;
        --) shift; break ;;
        *) break ;;
      esac
    done
    [[ $# -gt 0 ]] || die "run: no program given"
    [[ -n $name ]] || name=$(basename "$1" .exe)
    load_env
    mkdir -p "$logs"
    if [[ -n $clock_file ]]; then
      # The program's own processes see the clock moved by the offset in this file, which the
      # test rewrites ("+1d", "-3d"); the wineserver and the machine keep the real time.
      [[ -f $faketime_lib && -z $wine_root ]] || die "run: --clock-file needs libfaketime ($faketime_lib) and the machine's own Wine"
      echo "+0" >"$clock_file"
      clock_env=(env "LD_PRELOAD=$faketime_lib" "FAKETIME_TIMESTAMP_FILE=$clock_file" FAKETIME_NO_CACHE=1
                 FAKETIME_DONT_FAKE_MONOTONIC=1 "QVX_CLOCK_FILE=$clock_file")
    fi
    rc=0
    run_program "$seconds" "$name" "$@" || rc=$?
    # For a test that leaves Wine's own state spoilt (a killed COM server stays registered
    # until every process of the prefix has ended): the next test gets a fresh wineserver.
    if [[ -n $fresh_after ]] && is_our_wineserver; then
      stop_wineserver
      start_wineserver
    fi
    exit "$rc"
    ;;

  env)
    load_env
    cat "$envfile"
    ;;

  screenshot)
    [[ $# -eq 1 ]] || die "screenshot: give the file to write"
    load_env
    if command -v import >/dev/null; then
      import -display "$DISPLAY" -window root "$1"
    else
      xwd -display "$DISPLAY" -root -out "$1"
    fi
    echo "winebed: display $DISPLAY written to $1"
    ;;

  cleanup)
    if [[ -f $envfile ]]; then load_env; fi
    stop_wineserver
    stop_xvfb
    rm -f "$envfile"
    echo "winebed: cleaned up $state"
    ;;

  *)
    die "unknown command $command"
    ;;
esac

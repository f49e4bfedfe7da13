#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the presets, runs the native unit tests (plain
# and under the sanitizers) and the Windows tests (the Win32 layer, end to end, the installer)
# under Wine: the 64-bit build under the machine's own Wine and again under Debian 13's Wine 10
# (the test preset win64-wine10), the 32-bit release build under emulated 32-bit Wine, all at
# once, each Wine test in a prefix, display and wineserver of its own; beside them each fuzz
# target for a few seconds (tools/fuzz.sh). It ends by checking that the
# run left the working tree as it found it and that no tracked file is a build product
# (tools/check_tree.py).
#
# usage: tools/test.sh [--quick]
#   --quick  the inner loop: the native unit tests, the same under the sanitizers, and the 64-bit
#            build's quick Wine tests (label quick: the Win32 layer, the COM smoke test and one
#            end-to-end start of the program) under the machine's Wine. No other Wine root needed.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=
case ${1:-} in
  --quick) quick=1 ;;
  '') ;;
  *) echo "usage: tools/test.sh [--quick]" >&2; exit 2 ;;
esac

# The tree as it is before anything runs: a developer's own uncommitted work stays theirs, and
# only what this run changes counts against it at the end.
logs=build/test-logs
mkdir -p "$logs"
python3 tools/check_tree.py snapshot "$logs/tree-at-start.txt"

# Prints how long each part took, for the README's figures.
timed() {
  local start=$SECONDS rc=0
  "$@" || rc=$?
  echo "test.sh: '$*' took $(( SECONDS - start )) s"
  return $rc
}

# The builds, then the test runs: the 64-bit build's Wine tests run once per Wine.
if [[ -n $quick ]]; then
  timed bash tools/setup.sh --without-wine32 --without-wine10
  presets=(native native-sanitize win64)
  runs=("${presets[@]}")
else
  timed bash tools/setup.sh
  presets=(native native-sanitize win64 win32)
  runs=(native native-sanitize win64 win64-wine10 win32)
fi

jobs=$(nproc)
build_start=$SECONDS
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  if [[ $preset == native-sanitize ]]; then
    cmake --build --preset "$preset" -j "$jobs" --target native_tests
  else
    cmake --build --preset "$preset" -j "$jobs"
  fi
done
if [[ -z $quick ]]; then bash tools/fuzz.sh --build-only; fi
echo "test.sh: building took $(( SECONDS - build_start )) s"

# The test presets run side by side, each ctest with as many jobs as there are cores: most of
# a Wine test's time is spent waiting for the program under test. Each writes its own log.
declare -A pids
for preset in "${runs[@]}"; do
  options=(--preset "$preset" -j "$jobs")
  if [[ -n $quick && $preset == win64 ]]; then options+=(-L quick); fi
  timed ctest "${options[@]}" >"$logs/$preset.log" 2>&1 &
  pids[$preset]=$!
done

# The fuzz targets, one after another on one core, beside the ctests.
if [[ -z $quick ]]; then
  timed bash tools/fuzz.sh --seconds 3 >"$logs/fuzz.log" 2>&1 &
  fuzz_pid=$!
fi

status=0
for preset in "${runs[@]}"; do
  if wait "${pids[$preset]}"; then
    echo "test.sh: $preset: $(grep -E 'tests passed' "$logs/$preset.log")"
  else
    status=1
    echo "test.sh: $preset FAILED; its log ($logs/$preset.log):"
    cat "$logs/$preset.log"
  fi
  grep "^test.sh: 'ctest" "$logs/$preset.log" || true
done
if [[ -z $quick ]]; then
  if wait "$fuzz_pid"; then
    grep "^fuzz: \|^test.sh: " "$logs/fuzz.log"
  else
    status=1
    echo "test.sh: fuzz FAILED; its log ($logs/fuzz.log):"
    cat "$logs/fuzz.log"
  fi
fi
# The release check (two clean builds compared byte for byte, then a signed build) comes after
# the Wine tests: two more builds beside them would starve the programs under test on a 2-core
# machine and turn their deadlines into luck.
if [[ -z $quick ]]; then
  timed bash tools/check_release.sh || status=1
fi
# Nothing this run wrote outside what .gitignore names, and no build product under version control.
python3 tools/check_tree.py compare "$logs/tree-at-start.txt" || status=1
python3 tools/check_tree.py products || status=1
exit $status

#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz, clang with libFuzzer and the sanitizers) and runs each for
# a few seconds from its committed seeds. A finding fails the run: the input is kept under
# build/fuzz/findings/<target>/, and the line to replay it is printed. New inputs the fuzzer
# finds go to build/fuzz/corpus/<target>/, never into the committed seeds.
#
# usage: tools/fuzz.sh [--seconds N] [--build-only] [TARGET...]
#   TARGET  conversions, title, tip, command_line, ticks (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=3
build_only=
targets=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -*) echo "usage: tools/fuzz.sh [--seconds N] [--build-only] [TARGET...]" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=(conversions title tip command_line ticks)
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then echo "fuzz: --seconds takes a whole number above 0" >&2; exit 2; fi
for t in "${targets[@]}"; do
  [[ -f tests/fuzz/${t}_fuzz.cpp ]] || { echo "fuzz: no target '$t' (tests/fuzz/${t}_fuzz.cpp)" >&2; exit 2; }
done

build=build/fuzz
if [[ ! -f $build/build.ninja ]]; then
  CC=clang CXX=clang++ cmake -S tests/fuzz -B "$build" -G Ninja >/dev/null || { echo "fuzz: configuring $build FAILED" >&2; exit 1; }
fi
mkdir -p "$build"
if ! cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzz}" >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  echo "fuzz: building the targets FAILED" >&2
  exit 1
fi
[[ -z $build_only ]] || exit 0

status=0
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t findings=$build/findings/$t
  mkdir -p "$corpus" "$findings"
  log=$build/$t.log
  # The first folder takes what the run finds; the seeds are only read.
  if "$build/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    echo "fuzz: $t: $(grep -m1 -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$') inputs in ${seconds} s, no finding"
  else
    status=1
    input=$(grep -oE "Test unit written to [^ ]+" "$log" | tail -1 | sed 's/Test unit written to //')
    grep -m1 -E "RULE BROKEN|Assertion .* failed|ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error" "$log" || true
    echo "fuzz: $t FOUND A FAULT; the input is in $findings/ (${input:-see $log}); replay: $build/${t}_fuzz ${input:-<input>}"
    echo "fuzz: fix it with a row in the native tests (tests/native/); the run's log: $log"
  fi
done
exit $status

#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the three presets, runs the native unit
# tests, then the Windows tests (the Win32 layer, end to end, the installer) under Wine: the
# 64-bit build under the machine's own Wine, then the 32-bit release build under emulated
# 32-bit Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

# Prints how long each part took, for the README's figures.
timed() {
  local start=$SECONDS rc=0
  "$@" || rc=$?
  echo "test.sh: '$*' took $(( SECONDS - start )) s"
  return $rc
}

timed bash tools/setup.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset native-sanitize >/dev/null
cmake --build --preset native-sanitize -j "$jobs" --target native_tests
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"

status=0
timed ctest --preset native || status=1
timed ctest --preset native-sanitize || status=1
timed ctest --preset win64 || status=1
timed ctest --preset win32 || status=1
timed bash tools/check_release.sh || status=1
exit $status

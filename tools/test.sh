#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the three presets, runs the native unit
# tests, then the Windows tests (the Win32 layer, end to end, the installer) under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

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
ctest --preset native || status=1
ctest --preset native-sanitize || status=1
ctest --preset win64 || status=1
# The 32-bit package is checked from Linux; its install test needs a 32-bit Wine.
ctest --test-dir build/win32 -R '^package_contents$' --output-on-failure || status=1
exit $status

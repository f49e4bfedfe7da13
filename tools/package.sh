#!/usr/bin/env bash
# Builds what a Windows user downloads into dist/: for each architecture a portable ZIP and an
# installer (QuorvexV3_SysTray-<version>-win32|win64[-setup].{zip,exe}), then checks them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs=$(nproc)
rm -rf dist
mkdir -p dist
for preset in win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target qvx_package
  ctest --test-dir "build/$preset" -R '^package_contents$' --output-on-failure >/dev/null \
    || { echo "package: the $preset package failed its check" >&2; exit 1; }
  cp "build/$preset"/packaging/QuorvexV3_SysTray-*-"$preset".zip \
     "build/$preset"/packaging/QuorvexV3_SysTray-*-"$preset"-setup.exe dist/
done

echo "package: dist/"
ls -l dist | awk 'NR > 1 { printf "  %-45s %8d bytes\n", $9, $5 }'

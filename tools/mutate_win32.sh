#!/usr/bin/env bash
# The mutation check of the Windows-only code under Wine (win32/, common/, app/, the uninstaller's
# host): tools/mutation/mutate_win32.py --help; README, "Mutation check of the Win32 layer".
# Not part of tools/test.sh: a sample of 150 takes about 30 minutes with 7 workers.
#
# usage: tools/mutate_win32.sh [--seed N] [--count N] [--jobs N] [--list] [--self-test] ...
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 tools/mutation/mutate_win32.py "$@"

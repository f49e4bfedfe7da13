#!/usr/bin/env bash
# Installs, as root on Debian 12, every package the project needs; only what is missing.
# Leaves wine32 as it is: the project starts the machine's Wine through its 64-bit loader, by
# path (tests/testbed/wine_loader.sh), never through /usr/bin/wine, which takes the 32-bit loader when
# wine32 is installed.
#
# usage: setup.sh [--without-wine32] [--without-wine10]
#   --without-wine32  leaves out the 32-bit Wine root (2 GB), which only the 32-bit build's tests
#                     and the packaging need (tools/run.sh and the quick tests do not)
#   --without-wine10  leaves out the Wine 10 root (1.5 GB), which only the 64-bit build's second
#                     Wine run needs (ctest --preset win64-wine10; not tools/run.sh, nor the quick tests)
set -euo pipefail

wine32=yes
wine10=yes
for option in "$@"; do
  case $option in
    --without-wine32) wine32=no ;;
    --without-wine10) wine10=no ;;
    *) echo "usage: setup.sh [--without-wine32] [--without-wine10]" >&2; exit 2 ;;
  esac
done

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-x86-64
  libwine-dev wine wine64
  xvfb x11-utils python3
  imagemagick
  nsis osslsigncode openssl python3-yaml python3-jsonschema
  wixl msitools
  faketime
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The 32-bit Wine for the release build's tests, in a root of its own (never on the machine).
if [[ $wine32 == yes ]]; then
  bash "$(dirname "$0")/setup_wine32.sh"
fi
# Debian 13's Wine 10 for the 64-bit build's tests under a second Wine, in a root of its own too.
if [[ $wine10 == yes ]]; then
  bash "$(dirname "$0")/setup_wine10.sh"
fi

#!/usr/bin/env bash
# Prepares, as root on Debian 12, a second Wine for the 64-bit build's tests, without touching the
# machine's own: a Debian 13 root (cached, rebuilt when missing or made from another recipe)
# holding Wine 10 (64-bit only), Xvfb and libfaketime. The test bed enters it through
# tests/testbed/in_root.sh (a private mount namespace: nothing stays mounted). Idempotent.
#
# usage: setup_wine10.sh            (the root is $QVX_WINE10_ROOT, else /var/cache/quorvex-wine10/root)
set -euo pipefail

root=${QVX_WINE10_ROOT:-/var/cache/quorvex-wine10/root}
cache=$(dirname "$root")
name=setup_wine10
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/debian_root.sh"

suite=trixie
# What the Wine tests need there: Wine's loader and server, the X libraries Wine loads at run time
# (recommended, so not installed with --no-install-recommends), a display, and the clock tests'
# preload library.
packages=(
  wine wine64 xvfb xauth libfaketime
  libx11-6 libxext6 libxrender1 libxrandr2 libxi6 libxcursor1 libxcomposite1 libxinerama1
  libxfixes3 libxxf86vm1 libfreetype6 libfontconfig1
)
# Written into the root when it is complete; a root with another recipe is rebuilt.
recipe="$suite minbase; ${packages[*]}; v1"

root_is_current() {
  [[ -f $root/.qvx-recipe && $(cat "$root/.qvx-recipe") == "$recipe" && -x $root/usr/lib/wine/wine64 \
     && -f $root/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 ]]
}

# Built in place; the recipe file, written last, marks a complete root.
build_root() {
  say "building the Wine 10 root in $root (a minute or two)"
  bootstrap_root "$suite"
  {
    in_root "$root" apt-get update -qq
    in_root "$root" apt-get install -y -qq --no-install-recommends "${packages[@]}"
    in_root "$root" apt-get clean
  } >"$cache/install.log" 2>&1 || die "installing Wine into the root failed; see $cache/install.log"
  echo "$recipe" >"$root/.qvx-recipe"
}

if ! root_is_current; then
  [[ $(id -u) -eq 0 ]] || die "the Wine 10 root is missing or stale: run as root"
fi

lock_root

if ! root_is_current; then
  build_root
fi

version=$(in_root "$root" /usr/lib/wine/wine64 --version 2>&1) || die "the root's Wine does not start: $version"
say "ready: $version (64-bit) in $root"

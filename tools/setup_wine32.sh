#!/usr/bin/env bash
# Prepares, as root on Debian 12, the 32-bit Wine that the i686 build's tests run under, without
# touching the machine's own Wine: a Debian root (cached, rebuilt when missing or stale) holding
# wine, wine32 and wine64 and QEMU 10, and a binfmt_misc entry that hands every i386 ELF to that
# QEMU (these kernels refuse 32-bit ELF themselves). The entry does not survive a reboot; each run
# puts it back when it is missing. Idempotent.
#
# usage: setup_wine32.sh            (the root is $QVX_WINE32_ROOT, else /var/cache/quorvex-wine32/root)
set -euo pipefail

root=${QVX_WINE32_ROOT:-/var/cache/quorvex-wine32/root}
cache=$(dirname "$root")
name=setup_wine32
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/debian_root.sh"
entry=qvx-i386
# With P, Debian's QEMU expects its own name to end in -binfmt-P.
interpreter=$root/usr/libexec/qemu-binfmt/i386-binfmt-P

packages_both=(
  libx11-6 libxext6 libxrender1 libxrandr2 libxi6 libxcursor1 libxcomposite1 libxinerama1
  libxfixes3 libxxf86vm1 libfreetype6 libfontconfig1
)
packages=(wine wine32:i386 wine64 xvfb xauth "${packages_both[@]}" "${packages_both[@]/%/:i386}")
# Debian 12's QEMU 7.2 ignores MAP_FIXED_NOREPLACE, and every 32-bit Wine process then takes
# about a minute of CPU to start; 10 from backports does not.
backports_packages=(qemu-user-static)
# Written into the root when it is complete; a root with another recipe is rebuilt.
recipe="bookworm minbase; ${packages[*]}; backports: ${backports_packages[*]}; v1"

root_is_current() {
  [[ -f $root/.qvx-recipe && $(cat "$root/.qvx-recipe") == "$recipe" && -x $root/usr/lib/wine/wine \
     && -x $root/usr/lib/wine/wine64 && -x $interpreter ]]
}

# The kernel keeps the interpreter it opened at registration (flag F), so the entry is renewed
# whenever the root is rebuilt, and written afresh when it is missing.
register_binfmt() {
  local renew=$1 dir=/proc/sys/fs/binfmt_misc
  if [[ ! -e $dir/register ]]; then
    mount -t binfmt_misc binfmt_misc "$dir"
  fi
  if [[ $renew == no ]] && binfmt_is_current; then
    return 0
  fi
  if [[ -e $dir/$entry ]]; then
    echo -1 >"$dir/$entry"
  fi
  # The usual i386 ELF magic and mask: executables and shared objects.
  printf ':%s:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:%s:POF\n' \
    "$entry" "$interpreter" >"$dir/register"
  say "binfmt_misc entry $entry registered"
}

# Built in place; the recipe file, written last, marks a complete root.
build_root() {
  say "building the 32-bit Wine root in $root (a few minutes)"
  bootstrap_root bookworm bookworm-backports
  {
    in_root "$root" dpkg --add-architecture i386
    in_root "$root" apt-get update -qq
    in_root "$root" apt-get install -y -qq --no-install-recommends -t bookworm-backports "${backports_packages[@]}"
  } >"$cache/install.log" 2>&1 || die "installing QEMU into the root failed; see $cache/install.log"
  # The i386 packages' scripts may already run i386 programs.
  register_binfmt yes
  {
    in_root "$root" apt-get install -y -qq --no-install-recommends "${packages[@]}"
    in_root "$root" apt-get clean
  } >>"$cache/install.log" 2>&1 || die "installing Wine into the root failed; see $cache/install.log"
  echo "$recipe" >"$root/.qvx-recipe"
}

binfmt_is_current() {
  local file=/proc/sys/fs/binfmt_misc/$entry
  [[ -e $file ]] && grep -qx enabled "$file" && grep -qxF "interpreter $interpreter" "$file"
}

if ! root_is_current || ! binfmt_is_current; then
  [[ $(id -u) -eq 0 ]] || die "the 32-bit Wine root or its binfmt_misc entry is missing: run as root"
fi

lock_root

if root_is_current; then
  register_binfmt no
else
  build_root
fi

# The root's 32-bit loader starts through the entry: the whole chain works.
version=$(in_root "$root" /usr/lib/wine/wine --version 2>&1) || die "the root's 32-bit Wine does not start: $version"
say "ready: $version (32-bit, emulated) in $root"

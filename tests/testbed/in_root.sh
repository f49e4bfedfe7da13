#!/usr/bin/env bash
# Runs one command inside a Debian root (the 32-bit Wine of tools/setup_wine32.sh, which builds
# the root with it too), as root, with /proc, /dev, /sys and /tmp (X and wineserver sockets) and
# the given folders bound at the same paths. The binds live in a private mount namespace: nothing
# stays mounted on the machine.
# The command keeps this process's id and environment, so a caller can wait for it, kill it and
# find it in /proc as if it had run it directly.
#
# usage: in_root.sh ROOT [DIR...] -- COMMAND [ARGS...]
set -euo pipefail

[[ $# -ge 3 ]] || { echo "usage: in_root.sh ROOT [DIR...] -- COMMAND [ARGS...]" >&2; exit 2; }
root=$1; shift
binds=()
while [[ $# -gt 0 && $1 != -- ]]; do binds+=("$(readlink -f "$1")"); shift; done
[[ $# -ge 2 ]] || { echo "in_root.sh: no command after --" >&2; exit 2; }
shift

exec unshare -m --propagation private -- bash -c '
  set -e
  root=$1; count=$2; shift 2
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --rbind /sys "$root/sys"
  mount --bind /tmp "$root/tmp"
  for (( i = 0; i < count; i++ )); do
    mkdir -p "$root$1"
    mount --bind "$1" "$root$1"
    shift
  done
  # Inside the root, the same working folder when it is bound there.
  exec chroot "$root" /bin/bash -c '\''cd "$0" 2>/dev/null || true; exec "$@"'\'' "$PWD" "$@"' in_root "$root" "${#binds[@]}" "${binds[@]}" "$@"

# The steps the Wine roots share (sourced by setup_wine32.sh and setup_wine10.sh, which set
# `root`, `cache` and `name` first): a command inside a root, a safe removal, and a fresh minbase
# root of a Debian suite from the machine's mirror.

in_root_sh=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../tests/testbed/in_root.sh
# The mirror the machine's own packages come from.
mirror=http://deb.debian.org/debian

say() { echo "$name: $*"; }
die() { echo "$name: $*" >&2; exit 1; }

# A command in the root, with a clean environment (tests/testbed/in_root.sh: nothing stays mounted).
in_root() {
  local dir=$1; shift
  bash "$in_root_sh" "$dir" -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive HOME=/root LANG=C.UTF-8 "$@"
}

# Nothing may be mounted below a folder that is about to be removed.
remove_tree() {
  local dir=$1
  if awk -v d="$dir/" '{ if (index($2 "/", d) == 1) found = 1 } END { exit !found }' /proc/self/mounts; then
    die "$dir has something mounted below it; not removing it"
  fi
  rm -rf "$dir"
}

# bootstrap_root SUITE [EXTRA_SUITE...]: $root made afresh from SUITE (minbase), its sources
# naming SUITE, SUITE-updates, each extra suite and SUITE-security.
bootstrap_root() {
  local suite=$1; shift
  local extra sources=("$mirror" "$suite" "$mirror" "$suite-updates")
  for extra in "$@"; do sources+=("$mirror" "$extra"); done
  if ! command -v debootstrap >/dev/null; then
    say "installing debootstrap"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  fi
  remove_tree "$root"
  mkdir -p "$root"
  unshare -m --propagation private -- \
    debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$cache/debootstrap.log" 2>&1 \
    || die "debootstrap failed; see $cache/debootstrap.log"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  printf 'deb %s %s main\n' "${sources[@]}" http://deb.debian.org/debian-security "$suite-security" \
    >"$root/etc/apt/sources.list"
}

# Holds the root's lock until the script ends: a second set-up waits, then finds the root ready.
lock_root() {
  mkdir -p "$cache"
  exec 9>"$cache/lock"
  flock 9
}

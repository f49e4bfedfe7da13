#!/usr/bin/env bash
# Builds the checked-out commit twice, from two clean clones in different folders (one of them
# with another time zone), with tools/package.sh, and compares the bytes of what ships: both
# programs, ZIPs and installers, the manifests and SHA256SUMS. For each file that differs it
# names the first differing offset. Exits 1 when anything differs.
# QVX_JOBS: build jobs per clone (default 4; the two clones build at the same time).
set -euo pipefail
cd "$(dirname "$0")/.."

commit=$(git rev-parse HEAD)
work=$(mktemp -d /tmp/qvx-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
first=$work/a
second=$work/second-build/QuorvexV3_SysTray
export QVX_JOBS=${QVX_JOBS:-4}
# The clones have no ../shared beside them.
export QVX_WINGET_SCHEMAS=${QVX_WINGET_SCHEMAS:-$(cd .. && pwd)/shared/schemas/winget-1.10.0}
unset SOURCE_DATE_EPOCH SIGN_PFX SIGN_PASSWORD SIGN_PKCS11_MODULE SIGN_PKCS11_KEY SIGN_CERT QVX_DOWNLOAD_URL

for clone in "$first" "$second"; do
  git clone -q --no-checkout "$PWD" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
done
echo "reproducible: building $commit in $first and $second"
bash "$first/tools/package.sh" >"$work/first.log" 2>&1 &
first_pid=$!
TZ=Pacific/Kiritimati bash "$second/tools/package.sh" >"$work/second.log" 2>&1 &
second_pid=$!
status=0
wait "$first_pid" || { echo "reproducible: the build in $first failed:"; tail -20 "$work/first.log"; status=1; }
wait "$second_pid" || { echo "reproducible: the build in $second failed:"; tail -20 "$work/second.log"; status=1; }
[ $status -eq 0 ] || exit 1

# What ships, and the programs before packing (a difference there names the cause best).
files() {
  (cd "$1" && find dist -type f && ls build/win64/app/QuorvexV3_SysTray.exe build/win32/app/QuorvexV3_SysTray.exe) | sort
}
if [ "$(files "$first")" != "$(files "$second")" ]; then
  echo "reproducible: the two builds made different files:"
  diff <(files "$first") <(files "$second") || true
  exit 1
fi
differ=0
while read -r f; do
  if ! out=$(cmp -- "$first/$f" "$second/$f" 2>&1); then
    # cmp counts bytes from 1.
    byte=$(sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p' <<<"$out")
    if [ -n "$byte" ]; then
      printf 'reproducible: %s differs, first at offset %d (0x%x)\n' "$f" $((byte - 1)) $((byte - 1))
    else
      echo "reproducible: $f differs: $out"
    fi
    differ=1
  fi
done < <(files "$first")
if [ $differ -ne 0 ]; then
  exit 1
fi
echo "reproducible: both builds are byte for byte the same:"
sed 's/^/  /' "$first/dist/SHA256SUMS"

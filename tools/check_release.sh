#!/usr/bin/env bash
# Checks a release build of the checked-out commit, as tools/package.sh makes it:
# 1. Reproducible: two builds from clean clones in different folders (one in another time zone)
#    give the same bytes: both programs and packages' custom actions, ZIPs, installers and
#    Windows Installer packages, the winget and Scoop manifests and SHA256SUMS. For each file that
#    differs it names the first differing offset.
# 2. Signed: the first clone packed again with a throwaway self-signed certificate passes
#    tools/check_signed.sh.
# Exits 1 when either fails. QVX_JOBS: build jobs per clone (default 4; both build at once).
set -euo pipefail
cd "$(dirname "$0")/.."

commit=$(git rev-parse HEAD)
# The clones hold the commit alone: a change not committed is not part of what is checked.
if [[ -n $(git status --porcelain) ]]; then
  echo "check_release: the working tree has changes that are not committed; they are left out: this checks $commit as committed"
fi
work=$(mktemp -d /tmp/qvx-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
first=$work/a
second=$work/second-build/QuorvexV3_SysTray
export QVX_JOBS=${QVX_JOBS:-4}
unset SOURCE_DATE_EPOCH SIGN_PFX SIGN_PASSWORD SIGN_PKCS11_MODULE SIGN_PKCS11_KEY SIGN_CERT QVX_DOWNLOAD_URL

# Once, before the two builds' own calls find nothing left to install.
bash tools/setup.sh --without-wine10

for clone in "$first" "$second"; do
  git clone -q --no-checkout "$PWD" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
done
echo "reproducible: building $commit in $first and $second"
bash "$first/tools/package.sh" --draft >"$work/first.log" 2>&1 &
first_pid=$!
TZ=Pacific/Kiritimati bash "$second/tools/package.sh" --draft >"$work/second.log" 2>&1 &
second_pid=$!
status=0
wait "$first_pid" || { echo "reproducible: the build in $first failed:"; tail -20 "$work/first.log"; status=1; }
wait "$second_pid" || { echo "reproducible: the build in $second failed:"; tail -20 "$work/second.log"; status=1; }
[ $status -eq 0 ] || exit 1
# A draft says so in its last line (tools/package.sh's verdict on the placeholder address).
tail -1 "$work/first.log" | grep -q '^package: a draft, not publishable' \
  || { echo "reproducible: package.sh --draft did not end with its verdict:"; tail -3 "$work/first.log"; exit 1; }

# What ships, and the programs before packing (a difference there names the cause best).
files() {
  (cd "$1" && find dist -type f && ls build/win64/app/QuorvexV3_SysTray.exe build/win32/app/QuorvexV3_SysTray.exe \
     build/win64/packaging/msi/close_running_copy.dll build/win32/packaging/msi/close_running_copy.dll) | sort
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

# A certificate for this check alone, with a random password, gone with $work.
keys=$work/keys
mkdir -p "$keys"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=QuorvexV3_SysTray release check" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>/dev/null
export SIGN_PASSWORD=$(openssl rand -hex 16)
openssl pkcs12 -export -inkey "$keys/key.pem" -in "$keys/cert.pem" -out "$keys/sign.pfx" -passout env:SIGN_PASSWORD
export SIGN_PFX=$keys/sign.pfx
echo "signed: packing $first again, signed"
bash "$first/tools/package.sh" --draft >"$work/signed.log" 2>&1 \
  || { echo "signed: the signed build failed:"; tail -20 "$work/signed.log"; exit 1; }
grep -q '^package: signing with' "$work/signed.log" || { echo "signed: package.sh did not sign"; exit 1; }
bash tools/check_signed.sh "$first/dist" "$keys/cert.pem" "$work/signed"

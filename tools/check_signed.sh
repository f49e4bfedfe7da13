#!/usr/bin/env bash
# Checks a signed build against the certificate it was signed with (its own trusted root): the
# programs in both ZIPs, both installers, both Windows Installer packages and the custom action
# each package carries verify with osslsigncode, the uninstaller that the 64-bit installer writes
# verifies once installed under Wine (a fresh prefix, wineserver and display of its own), and a
# copy changed after signing fails.
#   check_signed.sh DIST CERT.pem WORKDIR
set -euo pipefail
dist=$1 cert=$2 work=$3
failures=0
source "$(dirname "$0")/../tests/testbed/wine_loader.sh"

verify() {  # verify WHAT FILE EXPECT(ok|fail)
  local out rc=0
  out=$(osslsigncode verify -CAfile "$cert" -in "$2" 2>&1) || rc=$?
  if { [ "$3" = ok ] && [ $rc -eq 0 ]; } || { [ "$3" = fail ] && [ $rc -ne 0 ]; }; then
    echo "ok   $1"
  else
    echo "FAIL $1"
    sed 's/^/     /' <<<"$out" | tail -5
    failures=$((failures + 1))
  fi
}

mkdir -p "$work/unpacked"
for arch in win64 win32; do
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extract("QuorvexV3_SysTray/QuorvexV3_SysTray.exe", sys.argv[2])' \
    "$dist"/QuorvexV3_SysTray-*-"$arch".zip "$work/unpacked/$arch"
  verify "the $arch program in the ZIP is signed" "$work/unpacked/$arch/QuorvexV3_SysTray/QuorvexV3_SysTray.exe" ok
  verify "the $arch installer is signed" "$(ls "$dist"/QuorvexV3_SysTray-*-"$arch"-setup.exe)" ok
  msi=$(ls "$dist"/QuorvexV3_SysTray-*-"$arch".msi)
  verify "the $arch Windows Installer package is signed" "$msi" ok
  msiinfo extract "$msi" Binary.CloseRunningCopyDll >"$work/unpacked/$arch/close_running_copy.dll"
  verify "the $arch package's custom action is signed" "$work/unpacked/$arch/close_running_copy.dll" ok
done

# Changed after signing: one byte of code, one byte of the installer's data, one of the
# package's (its cabinet, well inside the file).
for file in "$work/unpacked/win64/QuorvexV3_SysTray/QuorvexV3_SysTray.exe" "$(ls "$dist"/QuorvexV3_SysTray-*-win64-setup.exe)" \
            "$(ls "$dist"/QuorvexV3_SysTray-*-win64.msi)"; do
  changed="$work/changed-$(basename "$file")"
  cp "$file" "$changed"
  printf '\x5a' | dd of="$changed" bs=1 seek=2000 conv=notrunc status=none
  verify "$(basename "$file") changed after signing fails" "$changed" fail
done

# The uninstaller exists only once installed.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
installer=$(ls "$dist"/QuorvexV3_SysTray-*-win64-setup.exe)
if xvfb-run -a bash -c '"$1" "$2" /S; rc=$?; wineserver -w; exit $rc' _ "$qvx_wine" "$installer" >"$work/wine.log" 2>&1; then
  uninstaller=$(find "$WINEPREFIX/drive_c/users" -path '*QuorvexV3_SysTray/uninstall.exe' | head -1)
  if [ -n "$uninstaller" ]; then
    verify "the installed uninstaller is signed" "$uninstaller" ok
  else
    echo "FAIL the installer wrote no uninstall.exe"; failures=$((failures + 1))
  fi
else
  echo "FAIL the signed installer did not install under Wine:"; tail -5 "$work/wine.log"; failures=$((failures + 1))
fi
WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true

[ $failures -eq 0 ] && echo "signed: all checked" || echo "signed: $failures failure(s)"
[ $failures -eq 0 ]

#!/usr/bin/env bash
# Builds what a Windows user downloads into dist/: for each architecture a portable ZIP, an
# installer and a Windows Installer package (QuorvexV3_SysTray-<version>-win32|win64.zip,
# -setup.exe, .msi), the package manager's manifests (dist/winget/), the Scoop manifest
# (dist/scoop/) and dist/SHA256SUMS, then checks them.
#
# Signed when a certificate is given (packaging/sign.sh: SIGN_PFX and SIGN_PASSWORD, or a
# PKCS#11 token), before anything is packed or hashed. Reproducible: file times are
# SOURCE_DATE_EPOCH, by default the commit's date. QVX_DOWNLOAD_URL: where the installers will be
# published (the manifests name it). QVX_PUBLISHER_URL, QVX_PACKAGE_URL, QVX_LICENSE_URL: the
# publisher's, the program's and the licence's web pages, for the manifests (optional).
# QVX_JOBS: parallel build jobs (default: all processors).
#
# The last line is the verdict (packaging/release_verdict.py): with the placeholder download
# address the release is not publishable, and package.sh exits 1 unless asked for a draft.
#
# usage: tools/package.sh [--draft]
set -euo pipefail
cd "$(dirname "$0")/.."

draft=()
case ${1:-} in
  --draft) draft=(--draft) ;;
  '') ;;
  *) echo "usage: tools/package.sh [--draft]" >&2; exit 2 ;;
esac

bash tools/setup.sh --without-wine10

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
if [ -n "${SIGN_PFX:-}" ] || [ -n "${SIGN_PKCS11_MODULE:-}" ]; then
  echo "package: signing with ${SIGN_PFX:-the PKCS#11 key $SIGN_PKCS11_KEY}"
else
  echo "package: no certificate given (SIGN_PFX or SIGN_PKCS11_MODULE): building unsigned"
fi
# Unset: the documented default, not whatever an earlier run left in the build's cache.
url_option=(-UQVX_DOWNLOAD_URL)
[ -n "${QVX_DOWNLOAD_URL:-}" ] && url_option=("-DQVX_DOWNLOAD_URL=$QVX_DOWNLOAD_URL")
[ -n "${QVX_DOWNLOAD_URL:-}" ] \
  || echo "package: QVX_DOWNLOAD_URL not set: the manifests name a placeholder download address"
# The release's web pages, when given, for both manifests and their checks.
pages=()
[ -n "${QVX_PUBLISHER_URL:-}" ] && pages+=("--publisher-url=$QVX_PUBLISHER_URL")
[ -n "${QVX_PACKAGE_URL:-}" ] && pages+=("--package-url=$QVX_PACKAGE_URL")
[ -n "${QVX_LICENSE_URL:-}" ] && pages+=("--license-url=$QVX_LICENSE_URL")

jobs=${QVX_JOBS:-$(nproc)}
rm -rf dist
mkdir -p dist
for preset in win64 win32; do
  cmake --preset "$preset" "${url_option[@]}" >/dev/null
  # Packed again every time: whether and with what it is signed is not known to the build.
  rm -rf "build/$preset/packaging/stage" "build/$preset"/packaging/QuorvexV3_SysTray-*
  cmake --build --preset "$preset" -j "$jobs" --target qvx_package
  ctest --test-dir "build/$preset" -R '^package_contents$' --output-on-failure >/dev/null \
    || { echo "package: the $preset package failed its check" >&2; exit 1; }
  cp "build/$preset"/packaging/QuorvexV3_SysTray-*-"$preset".zip \
     "build/$preset"/packaging/QuorvexV3_SysTray-*-"$preset"-setup.exe \
     "build/$preset"/packaging/QuorvexV3_SysTray-*-"$preset".msi dist/
done

args=(@build/win64/packaging/winget.args "${pages[@]}")
installers=()
for f in dist/QuorvexV3_SysTray-*-win64-setup.exe dist/QuorvexV3_SysTray-*-win64.msi \
         dist/QuorvexV3_SysTray-*-win32-setup.exe dist/QuorvexV3_SysTray-*-win32.msi; do
  installers+=(--installer "$f")
done
python3 packaging/winget_manifests.py --out dist/winget "${args[@]}" "${installers[@]}"
python3 packaging/check_winget.py --manifests dist/winget --schemas third_party/schemas/winget-1.10.0 \
  --installers dist "${args[@]}" >/dev/null \
  || { echo "package: the manifests in dist/winget failed their check" >&2; exit 1; }
zips=(--zip dist/QuorvexV3_SysTray-*-win64.zip --zip dist/QuorvexV3_SysTray-*-win32.zip)
python3 packaging/scoop_manifest.py --out dist/scoop "${args[@]}" "${zips[@]}"
PYTHONPATH=packaging PYTHONDONTWRITEBYTECODE=1 python3 packaging/check_scoop.py --manifest dist/scoop/quorvexv3-systray.json \
  --schema third_party/schemas/scoop/schema.json "${args[@]}" "${zips[@]}" >/dev/null \
  || { echo "package: the Scoop manifest in dist/scoop failed its check" >&2; exit 1; }
(cd dist && sha256sum -- *.zip *.exe *.msi winget/*.yaml scoop/*.json > SHA256SUMS)

echo "package: dist/"
find dist -type f | sort | while read -r f; do printf '  %-60s %8d bytes\n' "${f#dist/}" "$(stat -c %s "$f")"; done
python3 packaging/release_verdict.py "${draft[@]}" "${args[@]}"

#!/usr/bin/env bash
# Signs one Windows executable in place with osslsigncode (Authenticode, SHA-256), when the
# environment names a certificate; otherwise leaves it as it is:
#   SIGN_PFX             a PKCS#12 file with the key and certificate chain
#   SIGN_PKCS11_MODULE   or a hardware token: its PKCS#11 module, with
#   SIGN_PKCS11_KEY        the key's pkcs11: URI and
#   SIGN_CERT              the certificate (chain) file
#   SIGN_PASSWORD        the PFX's password or the token's PIN (optional)
#   SIGN_TIMESTAMP_URL   an RFC 3161 timestamp server (optional)
# The password never appears on a command line: osslsigncode reads it from a pipe.
#   sign.sh FILE
set -euo pipefail
file=$1

if [ -n "${SIGN_PFX:-}" ]; then
  key=(-pkcs12 "$SIGN_PFX")
elif [ -n "${SIGN_PKCS11_MODULE:-}" ]; then
  : "${SIGN_PKCS11_KEY:?SIGN_PKCS11_KEY: the key on the token, a pkcs11: URI}"
  : "${SIGN_CERT:?SIGN_CERT: the certificate file for the key on the token}"
  key=(-pkcs11module "$SIGN_PKCS11_MODULE" -key "$SIGN_PKCS11_KEY" -certs "$SIGN_CERT")
else
  exit 0
fi

options=(-h sha256)
[ -n "${SIGN_TIMESTAMP_URL:-}" ] && options+=(-ts "$SIGN_TIMESTAMP_URL")
signed="$file.signed"
rm -f "$signed"
if [ -n "${SIGN_PASSWORD:-}" ]; then
  osslsigncode sign "${key[@]}" -readpass <(printf '%s' "$SIGN_PASSWORD") "${options[@]}" \
    -in "$file" -out "$signed" >/dev/null
else
  osslsigncode sign "${key[@]}" "${options[@]}" -in "$file" -out "$signed" >/dev/null
fi
mv -f "$signed" "$file"

#!/usr/bin/env bash
# Signs Windows files in place with osslsigncode (Authenticode, SHA-256):
#   scripts/windows-sign.sh FILE...
# when the environment names a code-signing certificate:
#   VANTIRO_SIGN_PKCS12         the certificate and its key (.p12/.pfx)
#   VANTIRO_SIGN_PASSWORD       its password, if it has one
#   VANTIRO_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server, if any
# The password goes to osslsigncode in a file only this user may read,
# removed at the end, never on a command line. Without a certificate it
# says that the files stay unsigned, and ends with success.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 FILE..." >&2
  exit 2
fi
if [ -z "${VANTIRO_SIGN_PKCS12:-}" ]; then
  echo "Unsigned (no VANTIRO_SIGN_PKCS12 given): $*"
  exit 0
fi
if [ ! -r "$VANTIRO_SIGN_PKCS12" ]; then
  echo "The certificate VANTIRO_SIGN_PKCS12 names cannot be read: $VANTIRO_SIGN_PKCS12" >&2
  exit 1
fi
work=$(umask 077 && mktemp -d)
trap 'rm -rf "$work"' EXIT
password=()
if [ -n "${VANTIRO_SIGN_PASSWORD:-}" ]; then
  (umask 077 && printf '%s' "$VANTIRO_SIGN_PASSWORD" >"$work/password")
  password=(-readpass "$work/password")
fi
timestamp=()
if [ -n "${VANTIRO_SIGN_TIMESTAMP_URL:-}" ]; then
  timestamp=(-ts "$VANTIRO_SIGN_TIMESTAMP_URL")
fi
for file in "$@"; do
  osslsigncode sign -pkcs12 "$VANTIRO_SIGN_PKCS12" "${password[@]}" -h sha256 \
    -n Vantiro "${timestamp[@]}" -in "$file" -out "$work/signed" >/dev/null
  # The signed copy takes the file's place, keeping its mode.
  cat "$work/signed" >"$file"
  rm -f "$work/signed"
  echo "Signed${timestamp:+ and time-stamped}: $file"
done

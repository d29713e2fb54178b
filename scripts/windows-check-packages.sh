#!/usr/bin/env bash
# The MSI and the signatures checked under wine with a stand-in for the panel,
# so that no Qt for Windows is needed: a Qt-free program that prints where a
# copy run from its folder keeps its settings takes vantiro.exe's place.
#   scripts/windows-check-packages.sh STAND_IN.exe WORK_DIR
# Run by windows-check.sh with its wine prefix (WINEPREFIX) in the
# environment: signs the stand-in with a certificate made for the check and
# verifies it; builds its MSI at two versions, signs and verifies them;
# installs the older silently (files, marker, Start-menu entry, uninstall
# entry, settings per user), upgrades it with the newer (one entry, settings
# kept), uninstalls it (program, entry and shortcut gone, settings left), and
# finds that the older one no longer installs over the newer. Exits non-zero
# when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
stand_in=$1
work=$2
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}
rm -rf "$work"
mkdir -p "$work/folder/platforms"
cp "$stand_in" "$work/folder/vantiro.exe"
cp "$stand_in" "$work/folder/platforms/qwindows.dll" # a file in a subfolder
# A 16x16 icon: one PNG, packed as the build packs the panel's.
/usr/bin/python3 - "$work/icon.png" <<'PYTHON'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"\x20\x60\xa0\xff" * 16 for _ in range(16))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PYTHON
/usr/bin/python3 packaging/windows/make-ico.py "$work/folder/vantiro.ico" "$work/icon.png"

# --- Signatures -------------------------------------------------------------
# A certificate for code signing made for this check, trusted by nothing else.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Vantiro check signing" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
password=check-$RANDOM$RANDOM
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/sign.p12" \
  -passout "file:"<(printf '%s' "$password")
export VANTIRO_SIGN_PKCS12=$work/sign.p12 VANTIRO_SIGN_PASSWORD=$password
verify() {
  osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.log" 2>&1 ||
    fail "the signature of $(basename "$1") does not verify: $(tail -3 "$work/verify.log")"
}
scripts/windows-sign.sh "$work/folder/vantiro.exe" >/dev/null
verify "$work/folder/vantiro.exe"
for version in 2.21 2.22; do
  scripts/windows-msi.sh "$work/folder" "$version" "$work/vantiro-$version-win64.msi"
  scripts/windows-sign.sh "$work/vantiro-$version-win64.msi" >/dev/null
  verify "$work/vantiro-$version-win64.msi"
done
# What signing without a certificate says.
unsigned=$(env -u VANTIRO_SIGN_PKCS12 scripts/windows-sign.sh "$work/folder/vantiro.ico")
[[ $unsigned == Unsigned* ]] || fail "signing without a certificate said: $unsigned"
echo "Signatures of the stand-in and its MSIs verified"

# --- The MSI under wine -----------------------------------------------------
windows_path() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
appdata=$(winepath -u "$(windows_path APPDATA)" 2>/dev/null)
installed=$(winepath -u 'C:\Program Files\Vantiro' 2>/dev/null)
# The Start-menu entry: the machine's menu; wine's msi puts it in the
# user's.
shortcuts() {
  find "$(winepath -u "$(windows_path ProgramData)")/Microsoft/Windows/Start Menu" \
    "$appdata/Microsoft/Windows/Start Menu" -name Vantiro.lnk 2>/dev/null
}
# The uninstall entries named Vantiro: "version publisher" a line each.
entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | awk '/^HKEY/ { if (name == "Vantiro") print version, publisher; name = version = publisher = "" }
      $1 == "DisplayName" { name = $3 } $1 == "DisplayVersion" { version = $3 } $1 == "Publisher" { publisher = $3 }
      END { if (name == "Vantiro") print version, publisher }'
}
msi() { wine msiexec "$@" /qn >/dev/null 2>&1; }

rm -rf "$appdata/Vantiro"
msi /i "$work/vantiro-2.21-win64.msi" || fail "msiexec /i ended with $?"
for file in vantiro.exe vantiro.ico installed-copy.txt platforms/qwindows.dll; do
  [ -f "$installed/$file" ] || fail "the MSI put no $file into $installed"
done
[ -n "$(shortcuts)" ] || fail "the MSI made no Start-menu entry"
[ "$(entries)" = "2.21 Vantiro" ] || fail "the uninstall entries are: $(entries)"
# The installed copy keeps its settings per user.
settings=$(wine "$installed/vantiro.exe" 2>/dev/null | tr -d '\r')
[ "$settings" = "$(windows_path APPDATA)\\Vantiro" ] ||
  fail "the installed copy keeps its settings in $settings"
mkdir -p "$appdata/Vantiro"
printf 'a user setting' >"$appdata/Vantiro/Vantiro.cfg"

msi /i "$work/vantiro-2.22-win64.msi" || fail "the upgrade ended with $?"
[ "$(entries)" = "2.22 Vantiro" ] || fail "after the upgrade the uninstall entries are: $(entries)"
[ -f "$installed/vantiro.exe" ] || fail "the upgrade left no vantiro.exe"
[ "$(cat "$appdata/Vantiro/Vantiro.cfg" 2>/dev/null)" = "a user setting" ] ||
  fail "the upgrade did not keep the user's settings"
if msi /i "$work/vantiro-2.21-win64.msi"; then fail "the older MSI installed over the newer"; fi
[ "$(entries)" = "2.22 Vantiro" ] || fail "after the older MSI the uninstall entries are: $(entries)"

msi /x "$work/vantiro-2.22-win64.msi" || fail "msiexec /x ended with $?"
[ ! -e "$installed" ] || fail "uninstalling left $(ls "$installed" 2>&1)"
[ -z "$(shortcuts)" ] || fail "uninstalling left the Start-menu entry $(shortcuts)"
[ -z "$(entries)" ] || fail "uninstalling left the uninstall entry $(entries)"
[ "$(cat "$appdata/Vantiro/Vantiro.cfg" 2>/dev/null)" = "a user setting" ] ||
  fail "uninstalling took the user's settings"
echo "MSI of the stand-in under wine: installed, upgraded, refused to downgrade, uninstalled"
exit "$failed"

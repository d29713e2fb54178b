#!/usr/bin/env bash
# Makes the MSI of a portable folder with wixl (msitools):
#   scripts/windows-msi.sh FOLDER VERSION OUTPUT.msi
# FOLDER holds vantiro.exe and vantiro.ico beside everything else that is
# installed; VERSION is the product's (2.21), which a later MSI must raise to
# replace this one. windows-build.sh makes the panel's with it, and
# windows-check.sh stand-ins of its own.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 FOLDER VERSION OUTPUT.msi" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(cd "$1" && pwd)
version=$2
output=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# wixl finds the sources by paths relative to the .wxs, so everything meets
# in one folder: the .wxs, the list of the folder's files, the marker and a
# link to the folder.
cp "$root/packaging/windows/vantiro.wxs" "$work/"
ln -s "$folder" "$work/folder"
# The installed copy's marker, as the per-user setup writes it.
printf 'Installed by the Vantiro MSI: settings are kept in %%APPDATA%%\\Vantiro.\r\n' >"$work/installed-copy.txt"
# Every file of the folder, a component each, under INSTALLDIR.
(cd "$work" && find folder/ -type f | sort) |
  wixl-heat -p folder/ --win64 --directory-ref INSTALLDIR --component-group PortableFolder \
    --var var.SourceDir >"$work/files.wxs"
(cd "$work" && wixl -a x64 -D Version="$version" -D SourceDir=folder -D Win64=yes -D Marker=installed-copy.txt \
  -o msi vantiro.wxs files.wxs)
mv "$work/msi" "$output"

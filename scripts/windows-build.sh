#!/usr/bin/env bash
# Builds Vantiro for 64-bit Windows on Debian 12, from Linux:
#   build-windows/vantiro/                   the portable folder (vantiro.exe,
#                                            its console twin vantiro.com,
#                                            the DLLs and plugins it needs)
#   build-windows/vantiro-VERSION-win64.zip  that folder zipped
#   build-windows/vantiro-VERSION-setup.exe  a per-user installer
#   build-windows/vantiro-VERSION-win64.msi  the MSI for every user of a
#                                            machine (scripts/windows-msi.sh)
# With VANTIRO_SIGN_PKCS12 (and VANTIRO_SIGN_PASSWORD,
# VANTIRO_SIGN_TIMESTAMP_URL) in the environment, vantiro.exe, vantiro.com,
# the installer and the MSI are signed (scripts/windows-sign.sh); without,
# the build says they are unsigned.
# Qt for Windows is built from Debian's source once, into a cache folder
# outside the tree (VANTIRO_WINDOWS_CACHE, ~/.cache/vantiro-windows-qt by
# default), and reused after. `--qt-only` stops after Qt.
# VANTIRO_JOBS (default 2) sets the build's parallel jobs; everything runs
# under nice, since building Qt takes 20 to 30 minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

qt_only=0
for argument in "$@"; do
  case $argument in
    --qt-only) qt_only=1 ;;
    *)
      echo "usage: $0 [--qt-only]" >&2
      exit 2
      ;;
  esac
done

jobs=${VANTIRO_JOBS:-2}
cache=${VANTIRO_WINDOWS_CACHE:-$HOME/.cache/vantiro-windows-qt}
qt_version=6.4.2
qt=$cache/qt-$qt_version
out=$root/build-windows
nice=(nice -n 19)

# --- Debian packages --------------------------------------------------------
# The cross compiler with POSIX threads (std::thread), the host Qt whose
# tools (moc, rcc, uic) the cross build runs, NSIS, zip, wixl for the MSI,
# osslsigncode, and wine for the checks; dpkg-dev unpacks Debian's sources.
packages=(
  cmake ninja-build pkg-config dpkg-dev xz-utils
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev fonts-liberation
  nsis zip wixl osslsigncode wine wine64
)
scripts/install-missing.sh "${packages[@]}"

# --- Sources from Debian --------------------------------------------------
# A deb-src entry made from the machine's own Debian entry, in a folder of
# this script's own, so the system's package lists stay as they are.
# fetch_source PACKAGE FOLDER MARKER: upstream's sources of Debian's source
# package PACKAGE as Debian ships them (without the Debian patches, which are
# about Linux), unpacked into FOLDER once: MARKER, a file in it, says so.
fetch_source() {
  local package=$1 folder=$2 marker=$3 apt=$cache/apt sources=$cache/src
  if [ -f "$folder/$marker" ]; then
    return
  fi
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$sources"
  : >"$apt/sources.list"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      >"$apt/sources.list.d/debian-src.sources"
  else
    grep -hE '^deb[[:space:]]' /etc/apt/sources.list |
      sed 's/^deb[[:space:]]/deb-src /' >"$apt/sources.list"
  fi
  local options=(
    -o "Dir::Etc::SourceList=$apt/sources.list"
    -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists"
  )
  apt-get "${options[@]}" update -qq
  (cd "$sources" && apt-get "${options[@]}" source --download-only "$package")
  rm -rf "$folder"
  mkdir -p "$folder"
  tar -xf "$(ls "$sources/${package}"_*.orig.tar.* | head -1)" -C "$folder" --strip-components=1
}

# --- Qt for Windows, once ---------------------------------------------------
build_qt() {
  if [ -f "$qt/.complete" ]; then
    echo "Qt $qt_version for Windows: $qt (built before)"
    return
  fi
  fetch_source qt6-base "$cache/src/qtbase" CMakeLists.txt
  local start=$SECONDS
  # Qt's toolchain file names the one it was built with; keep a copy with it.
  mkdir -p "$cache"
  cp "$root/cmake/mingw-w64-shared.cmake" "$cache/mingw-w64-shared.cmake"
  # An interrupted build goes on where it stopped.
  rm -rf "$qt"
  # Only what the panel links: no SQL, printing, D-Bus, test library,
  # examples or tests. Debian's source has no wintab header, hence no
  # tablet events.
  "${nice[@]}" cmake -S "$cache/src/qtbase" -B "$cache/build-qtbase" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$cache/mingw-w64-shared.cmake" \
    -DCMAKE_INSTALL_PREFIX="$qt" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF
  "${nice[@]}" cmake --build "$cache/build-qtbase" -j "$jobs"
  cmake --install "$cache/build-qtbase"
  echo "$((SECONDS - start))" >"$qt/.build-seconds"
  touch "$qt/.complete"
  echo "Qt $qt_version for Windows built in $((SECONDS - start))s: $qt"
}

build_qt
if [ "$qt_only" -eq 1 ]; then
  exit 0
fi

# --- The panel --------------------------------------------------------------
# Lua, for procedures, is plain C: the panel's build compiles Debian's
# lua5.4 source into a static library of its own (src/procedure).
fetch_source lua5.4 "$cache/src/lua" src/lua.h

# The artwork's generators run on this machine: a native build of them.
"$root/scripts/install-deps.sh"
start=$SECONDS
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
"${nice[@]}" cmake -S "$root" -B "$out/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
"${nice[@]}" cmake --build "$out/host" -j "$jobs" --target vantiro_artgen vantiro_icongen vantiro-sim
"${nice[@]}" cmake -S "$root" -B "$out/panel" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DVANTIRO_LUA_SOURCE_DIR="$cache/src/lua" \
  -DVANTIRO_HOST_ASSETS_DIR="$out/host/assets" >/dev/null
"${nice[@]}" cmake --build "$out/panel" -j "$jobs" --target vantiro vantiro_console_twin
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/panel/CMakeCache.txt")

# --- The portable folder ----------------------------------------------------
# The program, the Qt libraries and plugins it loads and the compiler's
# runtime, which Qt and the program share.
portable=$out/vantiro
rm -rf "$portable"
mkdir -p "$portable/platforms" "$portable/styles"
cp "$out/panel/vantiro.exe" "$out/panel/packaging/windows/vantiro.com" "$portable/"
x86_64-w64-mingw32-strip "$portable/vantiro.exe" "$portable/vantiro.com"
cp "$out/panel/src/app/vantiro.ico" "$portable/"
for module in Core Gui Widgets Network; do cp "$qt/bin/Qt6$module.dll" "$portable/"; done
cp "$qt/plugins/platforms/qwindows.dll" "$portable/platforms/"
if [ -f "$qt/plugins/styles/qwindowsvistastyle.dll" ]; then
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$portable/styles/"
fi
runtime_dirs=(
  "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
  /usr/x86_64-w64-mingw32/lib
)
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  found=$(find "${runtime_dirs[@]}" -maxdepth 1 -name "$dll" | head -1)
  if [ -z "$found" ]; then
    echo "The compiler's $dll is missing" >&2
    exit 1
  fi
  cp "$found" "$portable/"
done
# Without their symbols, which no one on Windows reads (a third of the size).
find "$portable" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
# Every DLL a file of the folder imports is in the folder or one of Windows'.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|winmm|ws2_32|imm32|shlwapi|uxtheme|dwmapi|version|netapi32|userenv|iphlpapi|dnsapi|crypt32|secur32|bcrypt|mpr|setupapi|wtsapi32|winhttp|opengl32|d3d9|d3d11|d3d12|dxgi|dwrite|d2d1|oleacc|usp10|ncrypt|normaliz|rpcrt4|powrprof|cfgmgr32|authz|msvcrt|ntdll|comctl32|shcore|gdiplus|winspool\.drv|api-ms-win-.*)\.dll$'
missing_dlls=$(find "$portable" -name '*.dll' -o -name '*.exe' | while read -r file; do
  x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\tDLL Name: //p'
done | sort -u | while read -r dll; do
  if ! echo "${dll,,}" | grep -Eq "$system_dlls" && [ ! -f "$portable/$dll" ]; then echo "$dll"; fi
done)
if [ -n "$missing_dlls" ]; then
  echo "The portable folder lacks: $missing_dlls" >&2
  exit 1
fi
panel_seconds=$((SECONDS - start))
# The programs are signed before they are packed, the packages after.
scripts/windows-sign.sh "$portable/vantiro.exe" "$portable/vantiro.com"

# --- The zip, the installer and the MSI ------------------------------------
zip_file=$out/vantiro-$version-win64.zip
setup_file=$out/vantiro-$version-setup.exe
msi_file=$out/vantiro-$version-win64.msi
rm -f "$zip_file" "$setup_file" "$msi_file"
(cd "$out" && zip -qr9 "$zip_file" vantiro)
# What the uninstaller removes: the files the setup put there, by name.
removals=$out/installer-removals.nsh
(
  cd "$portable"
  find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
) >"$removals"
makensis -V2 -DVERSION="$version" -DSOURCE="$portable" -DOUTFILE="$setup_file" \
  -DREMOVALS="$removals" "$root/packaging/windows/vantiro.nsi"
scripts/windows-msi.sh "$portable" "$version" "$msi_file"
scripts/windows-sign.sh "$setup_file" "$msi_file"

qt_seconds=$(cat "$qt/.build-seconds" 2>/dev/null || echo "?")
echo "Qt $qt_version for Windows: built once in ${qt_seconds}s ($qt)"
echo "The panel for Windows: built and gathered in ${panel_seconds}s"
du -sh "$portable" | sed 's/\t/  /'
ls -l "$zip_file" "$setup_file" "$msi_file" | awk '{ print $5, $9 }'

#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those. Safe to run
# again and again.
#
#   install-deps.sh           what building and running the panel needs
#   install-deps.sh --test    that and the tools the tests and checks use
#   install-deps.sh bench     adds the serial terminal that the shared
#                             benchmark measures beside the panel, and the
#                             time command bench/batch_cost.sh reads
#   install-deps.sh windows   adds what the Windows build and its check under
#                             wine use (windows-build.sh and windows-check.sh
#                             install it themselves): the mingw-w64 cross
#                             compiler, NSIS, zip, wixl for the MSI,
#                             osslsigncode, wine and socat
set -euo pipefail

# Configuring the tree finds GoogleTest and the X11 headers even when only
# the programs are built; the artwork is drawn with Liberation Sans at build
# time; the panel's Chinese texts need a font with Chinese glyphs; run.sh
# gives the panel a virtual X screen when there is no desktop; procedures
# run in Lua 5.4.
packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev libx11-dev libxext-dev
  liblua5.4-dev
  fonts-liberation fonts-wqy-microhei
  xvfb
)
# The test command's tools: the style check, the sanitizer and fuzzing build,
# the end-to-end tests' X tools, Wayland compositor and screen-reader bus,
# the package and its checks, valgrind for scripts/memcheck.sh, and the
# serial device server that the network port's tests put the simulator behind.
test_packages=(
  clang-format clang libclang-rt-14-dev valgrind
  xdotool x11-utils imagemagick
  qt6-wayland weston
  at-spi2-core python3-pyatspi dbus
  dpkg-dev file lintian desktop-file-utils appstream man-db
  ser2net
)

for argument in "$@"; do
  case $argument in
    --test) packages+=("${test_packages[@]}") ;;
    bench) packages+=(cutecom time) ;;
    windows)
      packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        nsis zip wixl osslsigncode wine wine64 socat)
      ;;
    *)
      echo "usage: $0 [--test] [bench] [windows]" >&2
      exit 2
      ;;
  esac
done

exec "$(dirname "$0")/install-missing.sh" "${packages[@]}"

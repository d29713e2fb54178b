#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run command need,
# when any of them is missing. Safe to run again and again.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev
  qt6-base-dev qt6-serialport-dev libgl-dev
  clang libclang-rt-14-dev valgrind
  xvfb xdotool x11-utils imagemagick
  qt6-wayland weston libx11-dev libxext-dev
  fonts-liberation fonts-wqy-microhei
  dpkg-dev file lintian desktop-file-utils appstream man-db
  at-spi2-core python3-pyatspi dbus
)
# "install-deps.sh bench" adds the serial terminal that the shared
# benchmark measures beside the panel.
if [ "${1:-}" = bench ]; then packages+=(cutecom); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

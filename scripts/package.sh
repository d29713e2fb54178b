#!/usr/bin/env bash
# Builds what the installation takes into build/ and makes the Debian
# package build/vantiro_VERSION_ARCH.deb of it (CPack), then checks the
# package with lintian: an error fails, warnings are printed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vantiro_installed
cpack -G DEB -B "$PWD/build" --config build/CPackConfig.cmake

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
deb="build/vantiro_${version}_$(dpkg --print-architecture).deb"
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "$deb: $(du -k "$deb" | cut -f1) KiB"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

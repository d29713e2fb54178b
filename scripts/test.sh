#!/usr/bin/env bash
# Installs what building and the tests need when it is missing, builds
# everything and runs all tests; then builds the link core once more with
# AddressSanitizer and UBSan (clang) and runs its tests and a bounded fuzzing
# run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test
scripts/check-layers.sh
scripts/check-format.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVANTIRO_CORE_ONLY=ON -DVANTIRO_FUZZ=ON -DCMAKE_CXX_FLAGS="$sanitize"
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure)

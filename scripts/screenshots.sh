#!/usr/bin/env bash
# Takes the README's pictures of the English panel at display scales 1 and 2
# from the end-to-end run against the simulator under a private X server,
# and puts them into docs/. Builds into the folder given (build/ by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

scripts/install-deps.sh --test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target scaled_panel_e2e_test
(cd "$build" && ctest --output-on-failure -R 'ScaledPanel')
cp "$build/artifacts/panel-en-scale1.png" docs/panel-en.png
cp "$build/artifacts/panel-en-scale2.png" docs/panel-en@2x.png
echo "docs/panel-en.png and docs/panel-en@2x.png taken"

#!/usr/bin/env bash
# Takes the README's pictures of the English panel at display scales 1 and 2,
# and of the trend beside it, from the end-to-end runs against the simulator
# under a private X server, and puts them into docs/. Builds into the folder
# given (build/ by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

scripts/install-deps.sh --test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target scaled_panel_e2e_test trend_e2e_test
(cd "$build" && ctest --output-on-failure -R 'ScaledPanel|TrendE2E')
cp "$build/artifacts/panel-en-scale1.png" docs/panel-en.png
cp "$build/artifacts/panel-en-scale2.png" docs/panel-en@2x.png
cp "$build/artifacts/trend-en.png" docs/trend-en.png
echo "docs/panel-en.png, docs/panel-en@2x.png and docs/trend-en.png taken"

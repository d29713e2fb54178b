#!/usr/bin/env bash
# Installs what building and running need when it is missing, builds the
# panel and the simulator, and runs the panel against the bundled
# instrument simulator: vantiro-sim plays a transmitter at 2400 baud on a
# pseudo-terminal linked as build/COM1, so the panel's line search finds it.
# Closing the panel stops the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vantiro vantiro-sim

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # A machine without a desktop: give the panel a virtual screen.
  export DISPLAY=:77
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  echo "No display found: the panel runs on the virtual screen $DISPLAY."
  sleep 1
fi

exec 3< <(build/vantiro-sim --baud "${VANTIRO_SIM_BAUD:-2400}" --link build/COM1 "$@")
pids+=($!)
read -r device <&3
echo "Simulator on $device, linked as build/COM1."

build/vantiro

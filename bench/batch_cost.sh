#!/usr/bin/env bash
# Prints what a batch of eight units costs in the one program that runs
# them, beside one unit alone and beside eight programs running one unit
# each, at the same time: wall time, CPU time (user + system) and the peak
# resident memory (summed over the eight programs). Each unit reads the
# settings of the simulator's transmitter (examples/read_settings.lua),
# first on the demo's instrument in memory, then on eight vantiro-sim on
# pseudo-terminals at 2400 baud.
#
#   bench/batch_cost.sh [BUILD_DIR]
#
# It needs /usr/bin/time: scripts/install-deps.sh bench installs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
sims=()
cleanup() {
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$build/vantiro" "$work/vantiro"
export XDG_DATA_HOME=$work/data
procedure=$root/examples/read_settings.lua
ports=(--port COM1 --port COM2 --port COM3 --port COM4 --port COM5 --port COM6 --port COM7 --port COM8)

# "wall cpu peak" of one program: seconds, seconds, KiB.
measure() {
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$work/vantiro" --run "$procedure" "$@" \
    >"$work/out" 2>&1 || { cat "$work/out" >&2; echo "a run failed" >&2; exit 1; }
  read -r wall user sys peak <"$work/time"
  awk -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" 'BEGIN { printf "%s %.2f %s\n", w, u + s, p }'
}

# Eight programs at once, one unit each: the slowest's wall time, the sums.
measure_eight() {
  local pids=()
  for n in 1 2 3 4 5 6 7 8; do
    /usr/bin/time -f '%e %U %S %M' -o "$work/time$n" "$work/vantiro" --run "$procedure" \
      --port "COM$n" "$@" >"$work/out$n" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || { echo "a run failed" >&2; exit 1; }; done
  cat "$work"/time[1-8] | awk '{ if ($1 > w) w = $1; c += $2 + $3; m += $4 }
                               END { printf "%s %.2f %d\n", w, c, m }'
}

row() {  # label, "wall cpu peak"
  read -r wall cpu peak <<<"$2"
  awk -v l="$1" -v w="$wall" -v c="$cpu" -v p="$peak" \
    'BEGIN { printf "| %s | %s | %s | %.1f |\n", l, w, c, p / 1024 }'
}

report() {  # title, extra arguments for every run
  local title=$1
  shift
  echo
  echo "$title"
  echo
  echo "| runs | wall s | CPU s | peak RSS MiB |"
  echo "|---|---|---|---|"
  row "one unit" "$(measure --port COM1 "$@")"
  row "eight units, one program" "$(measure "${ports[@]}" "$@")"
  row "eight programs, a unit each" "$(measure_eight "$@")"
}

report "The demo's instrument in memory" --demo

for n in 1 2 3 4 5 6 7 8; do
  "$build/vantiro-sim" --baud 2400 --link "$work/COM$n" >"$work/sim$n.out" &
  sims+=($!)
done
for n in 1 2 3 4 5 6 7 8; do
  for _ in $(seq 100); do [ -L "$work/COM$n" ] && break; sleep 0.1; done
done
report "vantiro-sim on eight pseudo-terminals at 2400 baud"

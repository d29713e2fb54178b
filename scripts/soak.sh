#!/usr/bin/env bash
# Runs the real panel under a private Xvfb against the simulator for MINUTES
# minutes while the simulator's faults rotate (noise before frames, split
# frames, late answers, silences, another baud rate, restarts), samples the
# panel's resident memory, open descriptors and CPU once a second, and prints
# the figures. After each fault it checks that the panel is alive, polls the
# instrument's display again and still repaints its own.
#
#   scripts/soak.sh MINUTES [BUILD_DIR]      (BUILD_DIR defaults to build)
#
# The panel runs as a copy in a private folder, with a private HOME and XDG
# folders and, where a private mount namespace can be had, its own
# single-instance lock, so it touches no settings of the user's and keeps no
# other copy from starting. Every process it starts is stopped at exit.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:?usage: scripts/soak.sh MINUTES [BUILD_DIR]}
build=${2:-build}
phase_seconds=${VANTIRO_SOAK_PHASE:-60}
for program in vantiro vantiro-sim; do
  [ -x "$build/$program" ] || { echo "soak: no $build/$program; build it first" >&2; exit 2; }
done
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "soak: $tool missing: run scripts/install-deps.sh --test" >&2; exit 2; }
done

work=$(mktemp -d /tmp/vantiro-soak.XXXXXX)
pids=()
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A copy of the panel in a folder of its own: run from there it keeps
# Vantiro.cfg beside itself and opens COM1 there.
mkdir -p "$work/panel" "$work/home" "$work/config" "$work/cache" "$work/data" "$work/guard"
mkdir -m 700 "$work/runtime"
cp "$build/vantiro" "$work/panel/vantiro"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
chmod 700 "$work/guard"

# The X server picks a free display and names it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "soak: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

sim_log=$work/sim.log
start_sim() {
  "$build/vantiro-sim" --link "$work/panel/COM1" --log "$sim_log" "$@" >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do [ -L "$work/panel/COM1" ] && return 0; sleep 0.1; done
  echo "soak: the simulator did not start" >&2
  exit 1
}
stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}

# The single-instance lock lives in a directory that follows from the user;
# in a private mount namespace the panel gets an empty one of its own there.
uid=$(id -u)
guard=/run/user/$uid
[ -O "$guard" ] && [ -d "$guard" ] || guard=/tmp/vantiro-$uid
[ -d "$guard" ] || mkdir -m 700 "$guard"
run_panel() {
  local own="mount --bind '$work/guard' '$guard' && exec '$work/panel/vantiro'"
  if unshare --mount --propagation private true 2>/dev/null; then
    exec unshare --mount --propagation private sh -c "$own"
  elif unshare --user --map-current-user --mount true 2>/dev/null; then
    exec unshare --user --map-current-user --mount sh -c "$own"
  fi
  echo "soak: no private mount namespace; the panel holds the user's one-copy lock" >&2
  exec "$work/panel/vantiro"
}

run_panel >"$work/panel.out" 2>&1 &
panel=$!
pids+=("$panel")

# One sample a second: RSS (kB), open descriptors, CPU ticks.
hz=$(getconf CLK_TCK)
samples=$work/samples
sample() {
  local rss fds cpu
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$panel/status" 2>/dev/null) || return 1
  fds=$(find "/proc/$panel/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  cpu=$(awk '{print $14 + $15}' "/proc/$panel/stat" 2>/dev/null) || return 1
  echo "$SECONDS $rss $fds $cpu" >>"$samples"
}

alive() { kill -0 "$panel" 2>/dev/null; }
# Display frames the simulator sent: each answers a message the panel sent at
# the instrument's own line settings.
answers() { if [ -f "$sim_log" ]; then grep -c ' tx .*\\x01' "$sim_log" || true; else echo 0; fi; }
shot() { import -window root -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }

problems=()
# Waits up to $2 seconds, sampling, for a display frame after the $1th.
check_answers() {
  local before=$1 limit=$2 what=$3 t
  for ((t = 0; t < limit; t++)); do
    alive || { problems+=("$(date +%T) crash during $what"); return 1; }
    sample || true
    [ "$(answers)" -gt "$before" ] && return 0
    sleep 1
  done
  problems+=("$(date +%T) no display frame within ${limit}s after $what")
}

# The faults in turn: options for the simulator, or a restart storm.
phases=("" "--garbage" "--split 5" "--garbage --split 3" "--delay 100"
  "--silent-at 10 --silent-for 20" "--baud 2400" "restarts")
end=$((SECONDS + minutes * 60))
warm_up=$((SECONDS + (minutes * 60 < 600 ? minutes * 10 : 300)))
phase=0
# Only whole phases: a fault cut short would leave no time to come back from.
while ((SECONDS + phase_seconds <= end)) && alive; do
  what=${phases[$((phase % ${#phases[@]}))]}
  phase=$((phase + 1))
  before=$(answers)
  phase_end=$((SECONDS + phase_seconds))
  if [ "$what" = restarts ]; then
    for _ in 1 2 3 4 5; do
      start_sim
      for _ in $(seq 5); do sample || true; sleep 1; done
      stop_sim
    done
    start_sim
  else
    # shellcheck disable=SC2086
    start_sim $what
  fi
  check_answers "$before" 60 "${what:-a plain start}" || true
  # By the phase's last ten seconds every fault has lifted: the panel has
  # to be mirroring the instrument and repainting then.
  first=$(shot)
  while ((SECONDS < phase_end - 10)) && alive; do sample || true; sleep 1; done
  late=$(answers)
  while ((SECONDS < phase_end)) && alive; do sample || true; sleep 1; done
  alive || { problems+=("$(date +%T) crash during ${what:-a plain run}"); break; }
  [ "$(answers)" -gt "$late" ] || problems+=("$(date +%T) no display frame at the end of ${what:-a plain run}")
  [ "$(shot)" != "$first" ] || problems+=("$(date +%T) display unchanged during ${what:-a plain run}")
  stop_sim
done
alive || problems+=("the panel is gone (crash)")

# Figures: after the warm-up, RSS must stay put and descriptors flat.
awk -v warm="$warm_up" -v hz="$hz" -v problems="${#problems[@]}" '
  NR == 1 { t0 = $1; rss0 = $2; cpu0 = $4; fmin = $3; fmax = $3 }
  {
    if ($3 < fmin) fmin = $3; if ($3 > fmax) fmax = $3
    if (NR > 1 && $1 > lt) { pc = 100 * ($4 - lc) / hz / ($1 - lt); if (pc > cmax) cmax = pc }
    lt = $1; lc = $4
    if ($1 >= warm) {
      if (!w) { w = 1; rssw = $2; wfmin = $3; wfmax = $3; rmax = $2 }
      if ($2 > rmax) rmax = $2; if ($3 < wfmin) wfmin = $3; if ($3 > wfmax) wfmax = $3
    }
    rss = $2; t = $1; cpu = $4; n++
  }
  END {
    printf "soak: %d samples over %d s\n", n, t - t0
    printf "RSS kB: start %d, after warm-up %d, end %d, max after warm-up %d, growth after warm-up %+d\n", rss0, rssw, rss, rmax, rss - rssw
    printf "descriptors: %d to %d overall, %d to %d after warm-up\n", fmin, fmax, wfmin, wfmax
    printf "CPU: %.2f%% on average, %.0f%% at most in one second\n", 100 * (cpu - cpu0) / hz / (t - t0), cmax
    printf "problems (crashes, hangs): %d\n", problems
  }' "$samples"
[ ${#problems[@]} -eq 0 ] || printf '  %s\n' "${problems[@]}"
echo "phases run: $phase of ${phase_seconds}s"
[ ${#problems[@]} -eq 0 ]

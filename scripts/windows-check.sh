#!/usr/bin/env bash
# Checks Vantiro for Windows under wine on this Linux machine (not part of CI):
#  1. the Qt-free libraries (platform, link, settings, the serial port) and
#     their tests built for 64-bit Windows with mingw-w64 and GoogleTest from
#     Debian's sources, every test program run under wine, the serial port's
#     contract tests on COM5 with the far end on COM6, two pseudo-terminals
#     joined by socat, with COM10 mapped to COM5's terminal too; then the MSI
#     and the signatures with a Qt-free stand-in for the panel
#     (scripts/windows-check-packages.sh): signed with a certificate made for
#     the check and verified, installed silently, upgraded by a higher
#     version keeping the user's settings, uninstalled leaving them;
#  2. unless --core-only: the panel that scripts/windows-build.sh made, end to
#     end under wine on a virtual X screen, with COM1 mapped to the
#     simulator's pseudo-terminal at 2400 baud: the search finds the
#     simulator and the display mirrors it, its wake-ups a second while it
#     polls are counted and printed, a key reaches it, the setup
#     dialog opens and Cancel reopens the port, closing writes the 24-byte
#     settings file beside the executable; then, with COM1's network entry
#     set by --network-port, the panel finds, polls and keys a second
#     simulator through ser2net on 127.0.0.1, and the entry is removed; the
#     console twin vantiro.com prints --help, --version and --list-ports and
#     gives the program's exit status;
#  3. unless --core-only: the installer installs silently, the installed
#     copy keeps its settings in %APPDATA%\Vantiro, and the uninstaller
#     removes it silently; the same for the panel's MSI.
# --core-only runs the first part alone, --panel-only the other two.
# Exits non-zero when anything fails. VANTIRO_WINE_SHOT=FILE keeps a picture
# of the mirroring panel there.
set -euo pipefail
cd "$(dirname "$0")/.."

core_only=0
panel_only=0
for argument in "$@"; do
  case $argument in
    --core-only) core_only=1 ;;
    --panel-only) panel_only=1 ;;
    *)
      echo "usage: $0 [--core-only | --panel-only]" >&2
      exit 2
      ;;
  esac
done

# The cross compiler the toolchain file names (POSIX threads, 64-bit only),
# as windows-build.sh installs it.
packages=(cmake ninja-build googletest wine wine64 socat wixl osslsigncode openssl
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
if [ "$core_only" -eq 0 ]; then packages+=(xvfb x11-utils xdotool imagemagick ser2net); fi
scripts/install-missing.sh "${packages[@]}"

out=build-windows
jobs=${VANTIRO_JOBS:-2}
build=$out/core
if [ "$panel_only" -eq 0 ]; then
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVANTIRO_CORE_ONLY=ON --no-warn-unused-cli >/dev/null
nice -n 10 cmake --build "$build" -j "$jobs"
fi

# A prefix of the build's own; no .NET or HTML engine is needed or looked for.
export WINEPREFIX="$PWD/$out/wineprefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver --kill 2>/dev/null || true
}
trap cleanup EXIT

failed=0
if [ "$panel_only" -eq 0 ]; then
# The serial port's contract tests play the far end of its COM5 on COM6: two
# pseudo-terminals that socat joins. Wine reads its ports when it starts.
ports=$out/ports
mkdir -p "$ports"
rm -f "$ports/COM5" "$ports/COM6"
socat pty,raw,echo=0,link="$ports/COM5" pty,raw,echo=0,link="$ports/COM6" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  if [ -e "$ports/COM5" ] && [ -e "$ports/COM6" ]; then break; fi
  sleep 0.1
done
for n in 5 6; do
  wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /t REG_SZ /d "$(readlink -f "$ports/COM$n")" \
    /f >/dev/null 2>&1
done
# A port numbered above 9, on COM5's terminal.
wine reg add 'HKLM\Software\Wine\Ports' /v COM10 /t REG_SZ /d "$(readlink -f "$ports/COM5")" \
  /f >/dev/null 2>&1
wineserver --kill >/dev/null 2>&1 || true
wineserver --wait >/dev/null 2>&1 || true

mapfile -t programs < <(find "$build/tests" -name '*_tests.exe' | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "No test programs found under $build/tests" >&2
  exit 1
fi

# A number gtest prints at its end (field of the last line that matches).
count() {
  awk -v pattern="$2" -v field="$3" '$0 ~ pattern { n = $field } END { print n }' "$1"
}

logs="$out/test-logs"
mkdir -p "$logs"
printf '%-32s %s\n' "Test program (wine)" "Result"
for program in "${programs[@]}"; do
  name=$(basename "$program" .exe)
  status=0
  wine "$program" --gtest_color=no >"$logs/$name.log" 2>&1 || status=$?
  summary=$(count "$logs/$name.log" '^\\[==========\\] [0-9]+ tests? from' 2)
  passed=$(count "$logs/$name.log" '^\\[  PASSED  \\] [0-9]+' 4)
  skipped=$(count "$logs/$name.log" '^\\[  SKIPPED \\] [0-9]+ tests?,' 4)
  printf '%-32s %s tests, %s passed, %s skipped, exit %s\n' \
    "$name" "${summary:-?}" "${passed:-0}" "${skipped:-0}" "$status"
  if [ "$status" -ne 0 ] || [ -z "$summary" ] ||
    [ $((${passed:-0} + ${skipped:-0})) -ne "$summary" ]; then
    failed=1
    grep -E '^\[  FAILED  \]|Failure' -A4 "$logs/$name.log" || tail -20 "$logs/$name.log"
  fi
done
echo "Qt-free tests under wine done in ${SECONDS}s; full output in $logs/"
scripts/windows-check-packages.sh "$build/tests/platform/app_dir_printer.exe" "$out/packages-check" ||
  failed=1
fi
if [ "$core_only" -eq 1 ]; then exit "$failed"; fi

# --- The panel end to end ---------------------------------------------------
panel_start=$SECONDS
if [ ! -f "$out/vantiro/vantiro.exe" ] || [ ! -d "$out/host" ]; then
  echo "No $out/vantiro/vantiro.exe: run scripts/windows-build.sh first" >&2
  exit 1
fi
# The simulator is the Linux one, from the native build windows-build.sh made.
nice -n 10 cmake --build "$out/host" -j "$jobs" --target vantiro-sim >/dev/null

fail() {
  echo "FAILED: $*" >&2
  failed=1
}
# wait_for SECONDS COMMAND...: true once COMMAND is, false when time runs out.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.2
  done
}

e2e=$out/e2e
rm -rf "$e2e"
mkdir -p "$e2e"
cp -r "$out/vantiro" "$e2e/vantiro"

# A free display number of the check's own.
display=93
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for 10 xdpyinfo >/dev/null 2>&1 || {
  echo "Xvfb did not start on $DISPLAY" >&2
  exit 1
}

# The simulator at 2400 baud, which the search finds at its sixth step; wine's
# COM1 is its pseudo-terminal. Wine reads its ports when it starts.
exec 3< <(exec "$out/host/vantiro-sim" --baud 2400 --link "$e2e/COM1" --log "$e2e/sim.log")
pids+=($!)
read -r device <&3
echo "Simulator on $device, wine's COM1"
wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$device" /f >/dev/null 2>&1
wineserver --kill >/dev/null 2>&1 || true
wineserver --wait >/dev/null 2>&1 || true

# What the simulator received, counted by text as its log shows it.
sim_log=$e2e/sim.log
received() { grep -cF " rx $1" "$sim_log" 2>/dev/null || true; }
poll='\r\nLCD\r'
sim_got() { grep -qF " rx $1" "$sim_log"; }
polls_reach() { [ "$(received "$poll")" -ge "$1" ]; }
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { [ -z "$(window_named "$1")" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
click() { xdotool mousemove --sync "$1" "$2" click 1; }
# Wake-ups a second of a process: the voluntary context switches of each of
# its threads over SECONDS, as ../bench counts them on Linux; prints the
# process's and its busiest thread's. PID SECONDS.
wakeups() {
  local pid=$1 seconds=$2 before after
  switches() {
    for task in /proc/"$pid"/task/*; do
      echo "${task##*/} $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null)"
    done
  }
  before=$(switches)
  sleep "$seconds"
  after=$(switches)
  join <(sort <<<"$before") <(sort <<<"$after") | awk -v s="$seconds" '
    { n = $3 - $2; total += n; if (n > most) most = n }
    END { printf "%.1f (busiest thread %.1f)", total / s, most / s }'
}
# Colours in an area of the screen: more than one when something is drawn.
colours() { import -window root -crop "$1" +repage -format %k info: 2>/dev/null || echo 0; }

# Starts the panel at $1 (a Unix path), waits for its window and its link:
# sets panel (the wine process), X and Y (the window's corner on the screen).
start_panel() {
  wine "$1" >"$e2e/panel.log" 2>&1 &
  panel=$!
  if ! wait_for 60 has_window '^Vantiro$'; then
    fail "no panel window"
    return 1
  fi
  local window
  window=$(window_named '^Vantiro$')
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" = 424 ] && [ "$HEIGHT" = 506 ] || fail "panel window ${WIDTH}x$HEIGHT, not 424x506"
  if ! wait_for 90 polls_reach $(($(received "$poll") + 1)); then
    fail "the panel did not find the simulator on COM1 ($1)"
    return 1
  fi
}
close_panel() {
  click $((X + 395)) $((Y + 19)) # the Close button
  wait_for 30 ended "$panel" || fail "the panel did not end at Close"
  wait "$panel" 2>/dev/null || fail "the panel ended with $?"
}

start_panel "$e2e/vantiro/vantiro.exe"
row1="286x27+$((X + 72))+$((Y + 130))"
searching=$(import -window root -crop "$row1" +repage png:- | md5sum)
wait_for 30 polls_reach $(($(received "$poll") + 3)) || fail "the panel stopped polling"
shot=$e2e/panel.png
import -window root -crop "424x506+$X+$Y" +repage "$shot"
[ "$(colours "$row1")" -gt 1 ] || fail "the display's first row shows nothing"
[ "$(import -window root -crop "$row1" +repage png:- | md5sum)" != "$searching" ] ||
  fail "the display's first row still shows the search"
if [ -n "${VANTIRO_WINE_SHOT:-}" ]; then cp "$shot" "$VANTIRO_WINE_SHOT"; fi
# While it polls, the port's arrival notices let the panel sleep until a tick
# is due; without them it would wake at every 40 ms tick and more.
panel_process=$(pgrep -n -x vantiro.exe || echo "$panel")
echo "Panel polling under wine: $(wakeups "$panel_process" 20) wake-ups a second (all its threads, 20 s)"

click $((X + 92)) $((Y + 254)) # key 7
wait_for 15 sim_got '\r\nBEEP&M7&LCD\r' || fail "key 7 did not reach the simulator"

click $((X + 381)) $((Y + 19)) # Config
if wait_for 30 has_window '^Communication Setup$'; then
  dialog=$(window_named '^Communication Setup$')
  xdotool windowfocus --sync "$dialog" key alt+c # Cancel
  wait_for 30 no_window '^Communication Setup$' || fail "Cancel did not close the setup dialog"
  wait_for 30 polls_reach $(($(received "$poll") + 2)) || fail "the port was not reopened after Cancel"
else
  fail "the setup dialog did not open"
fi

close_panel
config=$e2e/vantiro/Vantiro.cfg
if [ -f "$config" ]; then
  bytes=$(od -An -tx1 -v "$config" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  # Port 1 and the settings a first start keeps, as on Linux: the stored
  # rate is the one the next start opens with, not the one the search found.
  [ "$bytes" = "01 00 00 00 80 25 00 00 00 00 00 00 08 00 00 00 02 00 00 00 00 00 00 00" ] ||
    fail "Vantiro.cfg holds $bytes"
else
  fail "closing wrote no Vantiro.cfg beside the executable"
fi
echo "Panel end to end under wine done in $((SECONDS - panel_start))s"

# --- The console twin -------------------------------------------------------
# vantiro.com runs vantiro.exe beside it with its own standard streams and
# ends with its status, as a script that waits needs.
twin=$e2e/vantiro/vantiro.com
help_text=$(wine "$twin" --help 2>&1 | tr -d '\r') || fail "vantiro.com --help ended with $?"
grep -q '^Usage: vantiro' <<<"$help_text" || fail "vantiro.com --help printed no usage: $help_text"
version_text=$(wine "$twin" --version 2>&1 | tr -d '\r') || fail "vantiro.com --version ended with $?"
grep -q '^vantiro [0-9]' <<<"$version_text" || fail "vantiro.com --version printed: $version_text"
wine "$twin" --list-ports >"$e2e/list-ports.txt" 2>&1 || fail "vantiro.com --list-ports ended with $?"
grep -q '^COM1' "$e2e/list-ports.txt" || fail "vantiro.com --list-ports named no COM1: $(cat "$e2e/list-ports.txt")"
status=0
refusal=$(wine "$twin" --run 2>&1 | tr -d '\r') || status=$?
[ "$status" = 1 ] || fail "vantiro.com --run without its file ended with $status, not 1"
grep -q -- '--run needs its value' <<<"$refusal" || fail "vantiro.com --run without its file said: $refusal"
echo "Console twin under wine done"

# --- A port on the network --------------------------------------------------
# A second simulator behind ser2net on 127.0.0.1, offered as a raw socket;
# COM1's network entry beside the executable sends the panel there instead
# of to wine's COM1.
network_start=$SECONDS
exec 4< <(exec "$out/host/vantiro-sim" --baud 2400 --link "$e2e/NET" --log "$e2e/sim-network.log")
pids+=($!)
read -r network_device <&4
network_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ser2net -n -u -P "$e2e/ser2net.pid" -Y "connection: &panel#  accepter: tcp,127.0.0.1,$network_port#  connector: serialdev,$network_device,2400n82,local#  options:#    kickolduser: true#    mdns: false" >"$e2e/ser2net.log" 2>&1 &
pids+=($!)
entry=$e2e/vantiro/COM1-network.txt
wine "$e2e/vantiro/vantiro.exe" --network-port "COM1=socket://127.0.0.1:$network_port" >"$e2e/network-port.log" 2>&1 ||
  fail "--network-port ended with $?: $(cat "$e2e/network-port.log")"
[ "$(tr -d '\r\n' <"$entry" 2>/dev/null)" = "socket://127.0.0.1:$network_port" ] ||
  fail "--network-port wrote no entry COM1-network.txt beside the executable"
sim_log=$e2e/sim-network.log
if start_panel "$e2e/vantiro/vantiro.exe"; then
  wait_for 30 polls_reach $(($(received "$poll") + 3)) || fail "the panel stopped polling over the network"
  click $((X + 92)) $((Y + 254)) # key 7
  wait_for 15 sim_got '\r\nBEEP&M7&LCD\r' || fail "key 7 did not reach the simulator over the network"
  close_panel
fi
wine "$e2e/vantiro/vantiro.exe" --network-port "COM1=" >>"$e2e/network-port.log" 2>&1 ||
  fail "--network-port COM1= ended with $?"
[ ! -e "$entry" ] || fail "--network-port COM1= left COM1-network.txt"
sim_log=$e2e/sim.log
echo "Network port under wine done in $((SECONDS - network_start))s"

# --- The installer ----------------------------------------------------------
setup_start=$SECONDS
setup=$(ls "$out"/vantiro-*-setup.exe | head -1)
windows_path() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
appdata=$(winepath -u "$(windows_path APPDATA)" 2>/dev/null)
installed=$(winepath -u "$(windows_path LOCALAPPDATA)\\Programs\\Vantiro" 2>/dev/null)
start_menu="$appdata/Microsoft/Windows/Start Menu/Programs/Vantiro.lnk"
rm -rf "$appdata/Vantiro"
wine "$setup" /S || fail "the installer ended with $?"
for file in vantiro.exe uninstall.exe installed-copy.txt platforms/qwindows.dll; do
  [ -f "$installed/$file" ] || fail "the installer left no $file in $installed"
done
[ -f "$start_menu" ] || fail "the installer made no Start-menu entry"
if [ -f "$installed/vantiro.exe" ] && start_panel "$installed/vantiro.exe"; then
  close_panel
  [ "$(stat -c %s "$appdata/Vantiro/Vantiro.cfg" 2>/dev/null)" = 24 ] ||
    fail "the installed copy saved no 24-byte Vantiro.cfg in %APPDATA%\\Vantiro"
  [ ! -e "$installed/Vantiro.cfg" ] || fail "the installed copy saved beside itself"
fi
wine "$installed/uninstall.exe" /S || true
# The uninstaller runs from a copy of itself and returns at once.
wait_for 60 bash -c "[ ! -e '$installed' ]" || fail "the uninstaller left $(ls "$installed" 2>&1)"
[ ! -e "$start_menu" ] || fail "the uninstaller left the Start-menu entry"
[ -f "$appdata/Vantiro/Vantiro.cfg" ] || fail "the uninstaller took the user's settings"
echo "Installer under wine done in $((SECONDS - setup_start))s"

# --- The MSI ----------------------------------------------------------------
# The panel's own MSI, for every user: installed silently, the installed
# panel started against the simulator keeps its settings in %APPDATA%,
# uninstalled silently. Upgrades and signatures were checked with the
# stand-in above.
msi_start=$SECONDS
msi_file=$(ls "$out"/vantiro-*-win64.msi | head -1)
installed=$(winepath -u 'C:\Program Files\Vantiro' 2>/dev/null)
rm -rf "$appdata/Vantiro"
wine msiexec /i "$msi_file" /qn || fail "msiexec /i ended with $?"
for file in vantiro.exe vantiro.com installed-copy.txt platforms/qwindows.dll; do
  [ -f "$installed/$file" ] || fail "the MSI left no $file in $installed"
done
if [ -f "$installed/vantiro.exe" ] && start_panel "$installed/vantiro.exe"; then
  close_panel
  [ "$(stat -c %s "$appdata/Vantiro/Vantiro.cfg" 2>/dev/null)" = 24 ] ||
    fail "the copy the MSI installed saved no 24-byte Vantiro.cfg in %APPDATA%\\Vantiro"
fi
wine msiexec /x "$msi_file" /qn || fail "msiexec /x ended with $?"
[ ! -e "$installed" ] || fail "uninstalling the MSI left $(ls "$installed" 2>&1)"
[ -f "$appdata/Vantiro/Vantiro.cfg" ] || fail "uninstalling the MSI took the user's settings"
echo "MSI under wine done in $((SECONDS - msi_start))s"

echo "Windows check done in ${SECONDS}s"
exit "$failed"

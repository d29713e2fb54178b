#!/usr/bin/env bash
# Builds the Qt-free libraries (platform, link, settings) and their tests for
# 64-bit Windows with mingw-w64, GoogleTest built from Debian's sources, and
# runs every test program under wine. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build googletest mingw-w64 wine wine64)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=build-windows
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVANTIRO_CORE_ONLY=ON --no-warn-unused-cli >/dev/null
cmake --build "$build" -j "$(nproc)"

# A prefix of the build's own; no .NET or HTML engine is needed or looked for.
export WINEPREFIX="$PWD/$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1
trap 'wineserver --kill 2>/dev/null || true' EXIT

mapfile -t programs < <(find "$build/tests" -name '*_tests.exe' | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "No test programs found under $build/tests" >&2
  exit 1
fi

# A number gtest prints at its end (field of the last line that matches).
count() {
  awk -v pattern="$2" -v field="$3" '$0 ~ pattern { n = $field } END { print n }' "$1"
}

logs="$build/test-logs"
mkdir -p "$logs"
failed=0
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

echo "Windows check done in ${SECONDS}s; full output in $logs/"
exit "$failed"

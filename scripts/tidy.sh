#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over the program, the
# simulator, the artwork generator and the tests, using build/'s compile
# commands (configure first: ./scripts/test.sh or cmake -S . -B build).
# Fails on any finding. Arguments narrow it to some files.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VANTIRO_BUILD:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "No $build/compile_commands.json: configure the build first." >&2
  exit 2
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'src/*.cpp' 'sim/*.cpp' 'assets/*.cpp' 'bench/*.cpp' 'tests/*.cpp' |
    grep -v '_windows\(_test\)\?\.cpp$')
fi
# Generated sources (moc, resources) must exist for the files that include them.
cmake --build "$build" -j "$(nproc)" >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1 || true
if grep -E '(warning|error): ' "$log" | grep -v 'warnings generated' >/dev/null; then
  grep -E -A3 '(warning|error): ' "$log" | grep -v 'warnings generated'
  echo "clang-tidy: findings above." >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} files, no findings."

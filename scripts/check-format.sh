#!/usr/bin/env bash
# Fails when a C++ file differs from the house style in .clang-format;
# with --fix, rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files 'src/*' 'tests/*' 'sim/*' 'assets/*' 'bench/*' | grep -E '\.(h|cpp)$')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run -Werror "${files[@]}"
  echo "Format: ${#files[@]} files in the house style."
fi

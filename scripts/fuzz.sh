#!/usr/bin/env bash
# Runs every fuzz target for MINUTES minutes each (default 1) under
# AddressSanitizer and UBSan, built with clang into build-fuzz/, and prints
# each target's executions and findings. A finding stops that target's run;
# the input that caused it is kept in build-fuzz/findings/TARGET/. Exits 1
# when there was any.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-1}
case $minutes in "" | 0 | *[!0-9]*) echo "usage: $0 [MINUTES]" >&2; exit 2 ;; esac
targets=(link_fuzzer config_fuzzer message_reader_fuzzer rfc2217_fuzzer)

scripts/install-deps.sh --test
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTIRO_CORE_ONLY=ON -DVANTIRO_FUZZ=ON -DCMAKE_CXX_FLAGS="$sanitize" >/dev/null
cmake --build build-fuzz --target "${targets[@]}"

summary=()
failed=0
for target in "${targets[@]}"; do
  corpus=build-fuzz/tests/fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  log=build-fuzz/$target.log
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  echo "== $target: $minutes min"
  start=$SECONDS
  status=0
  "build-fuzz/tests/fuzz/$target" -max_total_time=$((minutes * 60)) -timeout=10 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "tests/fuzz/corpus/$target" \
    >"$log" 2>&1 || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  [ "$found" -eq 0 ] || failed=1
  line=$(printf '%-22s %12s executions  %d findings  %4d s  corpus %d inputs' "$target" \
    "${executions:-?}" "$found" $((SECONDS - start)) "$(find "$corpus" -type f | wc -l)")
  echo "$line"
  [ "$found" -eq 0 ] || tail -40 "$log"
  summary+=("$line")
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit "$failed"

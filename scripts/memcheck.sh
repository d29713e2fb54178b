#!/usr/bin/env bash
# Runs the tests of the Qt-free parts (platform, link, settings and the
# simulator) once under valgrind's memcheck, built with g++ into
# build-memcheck/, and says how long each took and what memcheck found. The
# programs the tests start (the simulator, the save loop, helpers) run under
# memcheck too. Exits 1 when memcheck reports any error, or a definite or
# indirect leak, or a test fails. Memory still reachable at exit is no error.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=(link_core_tests platform_tests config_file_tests save_crash_tests sim_unit_tests
  sim_process_tests)

scripts/install-deps.sh --test
cmake -S . -B build-memcheck -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTIRO_CORE_ONLY=ON >/dev/null
cmake --build build-memcheck --target "${tests[@]}"

logs=build-memcheck/memcheck
rm -rf "$logs"
mkdir -p "$logs"
failed=0
total=$SECONDS
for test in "${tests[@]}"; do
  binary=$(find build-memcheck/tests -type f -name "$test" | head -1)
  start=$SECONDS
  status=0
  # One log a process: a test, each child it forks and each program it
  # starts, except the save loop, which is killed long before memcheck
  # would have it running.
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    --track-origins=yes --trace-children=yes --trace-children-skip='*/save_loop' \
    --log-file="$logs/$test.%p.log" "$binary" >"$logs/$test.out" 2>&1 || status=$?
  errors=$(cat "$logs/$test".*.log | sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' |
    awk '{ n += $1 } END { print n + 0 }')
  processes=$(ls "$logs/$test".*.log | wc -l)
  result=passed
  [ "$status" -eq 0 ] || result="failed ($status)"
  printf '%-20s %4d s  %-12s %d memcheck errors in %d processes\n' "$test" \
    $((SECONDS - start)) "$result" "$errors" "$processes"
  if [ "$status" -ne 0 ] || [ "$errors" -ne 0 ]; then
    failed=1
    tail -20 "$logs/$test.out"
    grep -L 'ERROR SUMMARY: 0 errors' "$logs/$test".*.log || true
  fi
done
echo "memcheck: $((SECONDS - total)) s in all; logs in $logs/"
exit "$failed"

#!/usr/bin/env bash
# Memcheck on vorix-batch: the sample problems under each model, with a report file, and a
# few refused files; any error or leak fails the script. Builds the plain tree (build).
# VALGRIND_CYCLES (default 10000) bounds each run; the whole check takes well under 2 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
cycles=${VALGRIND_CYCLES:-10000}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target vorix-batch

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check() {
  local status=0
  valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,possible \
           ./build/tools/vorix-batch "$@" >"$work/out" 2>"$work/err" || status=$?
  # 1 and 2 are vorix-batch's own verdicts (learning stopped, a file refused); 99 is valgrind's.
  if [ "$status" -gt 2 ] || grep -q '^==[0-9]*==' "$work/err"; then
    echo "valgrind-check: FAILED (status $status): vorix-batch $*"; cat "$work/err"; exit 1
  fi
}

for model in stable sideways evolutionary; do
  echo "valgrind-check: CSPFiles/*.csp, $model, up to $cycles cycles"
  check --model "$model" --max-cycles "$cycles" --report "$work/report.txt" CSPFiles/*.csp
done
echo "valgrind-check: refused files"
check --max-cycles 10 tests/fuzz/fixtures/csp/*.csp tests/engine/fixtures/bad/*.csp CSPFiles/example.csp
echo "valgrind-check: clean"

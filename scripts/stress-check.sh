#!/usr/bin/env bash
# Runs the built tests RUNS times (default 3) while stress-ng keeps every core busy, so that a
# test which only passes on an idle machine shows up. Each run's log is kept in the build
# directory; the first failing run ends the check with status 1.
#   usage: scripts/stress-check.sh [RUNS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3} build=${2:-build}
command -v stress-ng >/dev/null || { echo "stress-ng is missing: scripts/install-deps.sh installs it"; exit 1; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "no tests built in $build"; exit 1; }
stress-ng --cpu "$(nproc)" --timeout 3h --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT
for i in $(seq "$runs"); do
  log=$build/stress-run-$i.log
  echo "run $i of $runs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  if ! (cd "$build" && ctest -j"$(nproc)" --output-on-failure) >"$log" 2>&1; then
    grep -A30 'tests passed' "$log" || tail -30 "$log"
    echo "run $i failed: $log"
    exit 1
  fi
  grep 'tests passed' "$log"
done
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"

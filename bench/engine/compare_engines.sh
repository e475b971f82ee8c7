#!/usr/bin/env bash
# Whole runs of vorix-batch, an older engine against this one, side by side in one run:
# cycles a second, peak memory and load time per problem and model, and the ratios.
#
#   bench/engine/compare_engines.sh [OLD_REVISION] [BUILD_DIR]
#
# OLD_REVISION defaults to the last revision whose cycle recomputed the whole network. The
# old vorix-batch is built from it in a temporary worktree; the new one is BUILD_DIR's
# (default build). Problems: DIMACS graphs from ../shared/instances at the given colours,
# and the generated ones of bench-problems. Needs /usr/bin/time.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
old_rev=${1:-0a56625}
build=${2:-$top/build}
instances=${VORIX_INSTANCES:-$top/../shared/instances/dimacs-col}
work=$(mktemp -d)
trap 'git -C "$top" worktree remove --force "$work/old" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

cmake --build "$build" --target vorix-batch cspconv bench-problems >/dev/null
echo "building vorix-batch of $old_rev ..." >&2
git -C "$top" worktree add --detach "$work/old" "$old_rev" >/dev/null 2>&1
cmake -S "$work/old" -B "$work/old/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVORIX_BUILD_GUI=OFF -DVORIX_BUILD_TESTS=OFF -DVORIX_BUILD_BENCH=OFF >/dev/null
cmake --build "$work/old/build" --target vorix-batch >/dev/null
old="$work/old/build/tools/vorix-batch"
new="$build/tools/vorix-batch"

mkdir -p "$work/p"
"$build/tools/cspconv" --from col --colours 15 "$instances/le450_15a.col" -o "$work/p/le450_15a-k15.csp" 2>/dev/null
"$build/tools/cspconv" --from col --colours 36 "$instances/r125.5.col" -o "$work/p/r125.5-k36.csp" 2>/dev/null
"$build/tools/cspconv" --from col --colours 49 "$instances/mulsol.i.1.col" -o "$work/p/mulsol.i.1-k49.csp" 2>/dev/null
"$build/bench/engine/bench-problems" "$work/p"

# One run: prints "cycles seconds_of_cycles wall_seconds peak_kib".
run() {
  local batch=$1 model=$2 cycles=$3 file=$4 line
  line=$(/usr/bin/time -f "%e %M" -o "$work/time" "$batch" --model "$model" --max-cycles "$cycles" "$file")
  local c s
  c=$(sed -n 's/.* cycles=\([0-9]*\).*/\1/p' <<<"$line")
  s=$(sed -n 's/.* seconds=\([0-9.e+-]*\).*/\1/p' <<<"$line")
  echo "$c $s $(cat "$work/time")"
}

printf '| problem | model | old cycles/s | new cycles/s | ratio | old peak MiB | new peak MiB | old load s | new load s |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
for spec in le450_15a-k15:300:6000 r125.5-k36:300:6000 mulsol.i.1-k49:300:6000 \
            queens100:10:200 random200:1000:20000 colouring4096:200:4000; do
  IFS=: read -r name old_cycles new_cycles <<<"$spec"
  for model in stable sideways; do
    read -r oc os ow om <<<"$(run "$old" $model "$old_cycles" "$work/p/$name.csp")"
    read -r nc ns nw nm <<<"$(run "$new" $model "$new_cycles" "$work/p/$name.csp")"
    awk -v n="$name" -v m="$model" -v oc="$oc" -v os="$os" -v ow="$ow" -v om="$om" \
        -v nc="$nc" -v ns="$ns" -v nw="$nw" -v nm="$nm" 'BEGIN {
      orate = os > 0 ? oc / os : 0; nrate = ns > 0 ? nc / ns : 0
      ratio = orate > 0 ? nrate / orate : 0
      printf "| %s | %s | %.0f | %.0f | %.1f | %.1f | %.1f | %.2f | %.2f |\n", n, m, orate, nrate,
             ratio, om / 1024, nm / 1024, ow - os, nw - ns }'
  done
done

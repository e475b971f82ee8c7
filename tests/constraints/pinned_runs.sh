#!/usr/bin/env bash
# Pinned vorix-batch runs on a small file per measured kind (linear, all-different, element,
# min/max): every model, two seeds, the output compared with fixtures/KIND.out (the seconds
# blanked).
#   pinned_runs.sh VORIX_BATCH FIXTURES_DIR [--write]
set -euo pipefail
batch=$1
fixtures=$2
status=0
for kind in linear alldiff element minmax; do
  got=$(for m in stable sideways evolutionary; do
    for s in 1 2; do
      (cd "$fixtures" && timeout 60 "$batch" --model $m --seed $s --max-cycles 3000 "$kind.csp" 2>&1) |
        sed -E "s/seconds=[0-9.e+-]+/seconds=X/g"
    done
  done)
  if [ "${3:-}" = --write ]; then
    printf '%s\n' "$got" >"$fixtures/$kind.out"
  elif ! diff <(printf '%s\n' "$got") "$fixtures/$kind.out"; then
    echo "pinned runs of $kind.csp differ" >&2
    status=1
  fi
done
exit $status

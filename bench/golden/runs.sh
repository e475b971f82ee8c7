#!/usr/bin/env bash
# The golden set: fixed vorix-batch runs whose outputs (lines, reports, an experiment CSV) must
# stay byte-identical across changes to the engine, the loader and the tools. The measured
# seconds are blanked.
#
#   bench/golden/runs.sh BIN_DIR OUT_DIR          # writes every output under OUT_DIR
#   diff -r OLD_OUT NEW_OUT                       # the check
#
# BIN_DIR holds vorix-batch, cspconv and mkprob-batch. Problems: the samples, three DIMACS
# colourings, three generated random problems.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(cd "$1" && pwd)
out=$2
inst=${VORIX_INSTANCES:-$top/../shared/instances/dimacs-col}
mkdir -p "$out/p"
out=$(cd "$out" && pwd)
strip() { sed -E "s/seconds=[0-9.e+-]+/seconds=X/g; s|$out/||g"; }

cp "$top"/CSPFiles/*.csp "$out/p/"
"$bin/cspconv" --from col --colours 5 "$inst/myciel4.col" -o "$out/p/myciel4.csp" 2>/dev/null
"$bin/cspconv" --from col --colours 11 "$inst/anna.col" -o "$out/p/anna.csp" 2>/dev/null
"$bin/cspconv" --from col --colours 8 "$inst/queen8_12.col" -o "$out/p/queen8_12.csp" 2>/dev/null || true
"$bin/mkprob-batch" --vars 30 --values 5 --binary 30 28 --seed 3 -o "$out/p/r30.csp" >/dev/null
"$bin/mkprob-batch" --vars 20 --values 4 --binary 40 30 --illegal 5 2 --atmost 3 4 2 --seed 7 -o "$out/p/mix.csp" >/dev/null
"$bin/mkprob-batch" --vars 12 --values 4 --atleast 4 3 1 --atmost 4 3 1 --seed 9 -o "$out/p/card.csp" >/dev/null

for f in "$out"/p/*.csp; do
  b=$(basename "$f" .csp)
  for m in stable sideways evolutionary; do
    for s in 1 2 3; do
      (cd "$out/p" && "$bin/vorix-batch" --model $m --seed $s --max-cycles 3000 \
          --report "$out/$b.$m.$s.rep" "$b.csp" 2>&1 | strip > "$out/$b.$m.$s.out") || true
      strip < "$out/$b.$m.$s.rep" > "$out/$b.$m.$s.rep.s" && mv "$out/$b.$m.$s.rep.s" "$out/$b.$m.$s.rep"
    done
  done
done
(cd "$out/p" && "$bin/vorix-batch" --model all --runs 5 --max-cycles 2000 --quiet --csv "$out/exp.csv" \
    r30.csp mix.csp queens8.csp 2>&1 | strip > "$out/exp.out") || true
awk -F, -v OFS=, 'NR > 1 { $10 = "X" } 1' "$out/exp.csv" > "$out/exp.csv.s" && mv "$out/exp.csv.s" "$out/exp.csv"
rm -rf "$out/p"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The MiniZinc satisfaction benchmarks, Gecode against fzn-vorix, through minizinc with the
# same wall cap: Gecode on one core (-p 1), ours racing two workers (-p 2); one instance at a
# time. Writes one CSV row per run and prints the per-family table (summarise.py).
# usage: run.sh BUILD_DIR [CAP_SECONDS (60)] [PER_FAMILY (all)] [OUT.csv]
#   PER_FAMILY k takes each family's first k instances (model and data in name order), for a
#   shorter run. VORIX_SKIP_UNSAT=1: fzn-vorix is not run where Gecode proved unsatisfiability.
#   VORIX_SKIP_FIRST=m leaves out each family's first m instances (a second sample after one).
set -u
build=$(cd "${1:?usage: run.sh BUILD_DIR [CAP] [PER_FAMILY] [OUT.csv]}" && pwd)
cap=${2:-60}
per_family=${3:-0}
out=${4:-results.csv}
here=$(cd "$(dirname "$0")" && pwd)
# beside the source tree (a worktree one level deeper looks one level further up)
instances=${VORIX_MINIZINC_INSTANCES:-}
for up in ../../.. ../../../..; do
  [ -z "$instances" ] && [ -d "$here/$up/shared/instances/minizinc" ] &&
    instances=$(cd "$here/$up/shared/instances/minizinc" && pwd)
done
[ -n "$instances" ] || { echo "no instances in ../shared/instances/minizinc"; exit 1; }
export MZN_SOLVER_PATH=$build/minizinc/solvers
command -v minizinc >/dev/null || { echo "minizinc is not on the PATH"; exit 1; }

# Every instance: each top-level model of a family with each data file below it, or alone.
list_instances() {
  for dir in "$instances"/*/; do
    family=$(basename "$dir")
    mapfile -t models < <(find "$dir" -maxdepth 1 -name '*.mzn' | sort)
    mapfile -t datas < <(find "$dir" -name '*.dzn' | sort -V)
    n=0
    for m in "${models[@]}"; do
      if [ ${#datas[@]} -eq 0 ]; then
        echo "$family $m -"; n=$((n + 1))
      else
        for d in "${datas[@]}"; do echo "$family $m $d"; n=$((n + 1)); done
      fi
    done
  done | awk -v k="$per_family" -v from="${VORIX_SKIP_FIRST:-0}" \
    '{ i = ++seen[$1] } i > from && (k == 0 || i <= k)'
}

# status and seconds of one run: SAT, UNSAT, UNKNOWN or ERROR
run() {
  local start end status
  start=$(date +%s.%N)
  timeout $((cap + 30)) minizinc "$@" -t $((cap * 1000)) >"$tmp/out" 2>"$tmp/err"
  end=$(date +%s.%N)
  if grep -q '^=====UNSATISFIABLE=====' "$tmp/out"; then status=UNSAT
  elif grep -q '^----------$' "$tmp/out"; then status=SAT
  elif grep -q -i 'error' "$tmp/out" "$tmp/err"; then status=ERROR
  else status=UNKNOWN; fi
  echo "$status $(echo "$end - $start" | bc)"
}

tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
echo "family,instance,solver,status,seconds" >"$out"
list_instances | while read -r family model data; do
  args=("$model"); [ "$data" != "-" ] && args+=("$data")
  name=$(basename "$model" .mzn); [ "$data" != "-" ] && name="$name:${data#"$instances/$family/"}"
  read -r gs gt < <(run --solver gecode -G std -p 1 "${args[@]}")
  # An instance that Gecode proved unsatisfiable is counted apart whatever we do: with
  # VORIX_SKIP_UNSAT=1 the cap is not spent on it (local search cannot prove it).
  if [ "$gs" = UNSAT ] && [ "${VORIX_SKIP_UNSAT:-0}" = 1 ]; then
    vs=SKIPPED vt=0
  else
    read -r vs vt < <(run --solver vorix -p 2 "${args[@]}")
  fi
  echo "$family,$name,gecode,$gs,$gt" >>"$out"
  echo "$family,$name,vorix,$vs,$vt" >>"$out"
  echo "$family $name: gecode $gs ${gt}s, vorix $vs ${vt}s" >&2
done
python3 "$here/summarise.py" "$out" "$cap"

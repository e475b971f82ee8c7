#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Native nodes before and after: each instance run by fzn-vorix of two builds (BEFORE_BUILD,
# AFTER_BUILD) through minizinc with the same cap, one instance at a time, one worker each.
# Every last solution printed is checked by Gecode: the model, its data and the solution's
# values as data (--output-mode dzn) must still be satisfiable. Prints one line per run;
# native is linear+all-different+element+min/max nodes.
# usage: native.sh BEFORE_BUILD AFTER_BUILD [CAP_SECONDS (20)] -- MODEL[:DATA] ...
set -u
before=$(cd "$1" && pwd); after=$(cd "$2" && pwd); cap=${3:-20}
shift 3; [ "${1:-}" = -- ] && shift
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
printf '%-40s %-6s %-8s %8s %10s %8s %11s %s\n' instance build status seconds objective nodes native check
for inst in "$@"; do
  model=${inst%%:*}; data=; [ "$inst" != "$model" ] && data=${inst#*:}
  for side in before after; do
    build=$before; [ $side = after ] && build=$after
    start=$(date +%s.%N)
    MZN_SOLVER_PATH=$build/minizinc/solvers timeout $((cap + 30)) nice minizinc \
      --solver org.vorix.vorix -p 1 -s -t $((cap * 1000)) --output-mode dzn \
      "$model" ${data:+"$data"} >"$tmp/out" 2>"$tmp/err"
    end=$(date +%s.%N)
    if grep -q '^=====ERROR=====' "$tmp/out" || grep -qi 'error\|refused\|would bring' "$tmp/err"; then status=ERROR
    elif grep -q '^----------$' "$tmp/out"; then status=SAT
    else status=UNKNOWN; fi
    nodes=$(grep -o 'mzn-stat: nodes=[0-9]*' "$tmp/out" | tail -1 | cut -d= -f2)
    lin=$(grep -o 'linearNodes=[0-9]*' "$tmp/out" | tail -1 | cut -d= -f2)
    alld=$(grep -o 'allDifferentNodes=[0-9]*' "$tmp/out" | tail -1 | cut -d= -f2)
    elem=$(grep -o 'elementNodes=[0-9]*' "$tmp/out" | tail -1 | cut -d= -f2)
    mm=$(grep -o 'minMaxNodes=[0-9]*' "$tmp/out" | tail -1 | cut -d= -f2)
    native="${lin:-0}+${alld:-0}+${elem:-0}+${mm:-0}"
    objective=$(grep -o '^_objective = -\?[0-9]*' "$tmp/out" | tail -1 | awk '{print $3}')
    check=-
    if [ $status = SAT ]; then
      # The last solution: the lines between the last two separators, minus the objective.
      awk 'BEGIN{b=""} /^----------$/{l=b; b=""; next} /^[%=]/{next} {b=b $0 "\n"} END{printf "%s", l}' \
        "$tmp/out" | grep -v '^_objective' >"$tmp/sol.dzn"
      if timeout 60 nice minizinc --solver gecode -t 30000 "$model" ${data:+"$data"} "$tmp/sol.dzn" \
           >"$tmp/chk" 2>&1; then
        grep -q '^----------$' "$tmp/chk" && check=ok || check=WRONG
      else
        check=WRONG
      fi
    fi
    printf '%-40s %-6s %-8s %8.1f %10s %8s %11s %s\n' "$(basename "$model" .mzn)${data:+:$(basename "$data" .dzn)}" \
      $side $status "$(echo "$end - $start" | bc)" "${objective:--}" "${nodes:--}" "$native" $check
  done
done

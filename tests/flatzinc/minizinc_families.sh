#!/bin/sh
# SPDX-License-Identifier: MIT
# One small instance of each benchmark family that compiles, solved through
# `minizinc --solver vorix`, its solution checked by MiniZinc itself: the solution, as data for
# the model, solved by Gecode (with the standard library's decompositions) must be satisfiable.
# Then an unsupported model refused by name. Exit 77 (skipped) without minizinc or instances.
# usage: minizinc_families.sh SOLVER_CONFIG_DIR INSTANCES_DIR FIXTURES_DIR
solvers=$1 instances=$2 fixtures=$3
command -v minizinc >/dev/null || { echo "minizinc is not on the PATH: skipped"; exit 77; }
[ -d "$instances" ] || { echo "no instances at $instances: skipped"; exit 77; }
export MZN_SOLVER_PATH=$solvers
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0

# family, model, data ("-" for none). A run with the default seed reaches its first solution
# after the same number of cycles every time, so the limit is only a guard against a hang: it
# is generous, since under the sanitizers on a loaded machine a 7 s run takes minutes.
while read -r family model data; do
  [ -z "$family" ] && continue
  # @fixtures: a model of this folder (set variables, through MiniZinc's decomposition)
  case $family in @fixtures) dir=$fixtures ;; *) dir=$instances/$family ;; esac
  set -- "$dir/$model"
  [ "$data" != "-" ] && set -- "$@" "$dir/$data"
  if ! timeout 420 minizinc --solver vorix -t 300000 --output-mode dzn "$@" \
       >"$work/out" 2>"$work/err"; then
    echo "FAIL $family/$model $data: minizinc --solver vorix failed: $(head -c 300 "$work/err")"
    failed=1; continue
  fi
  # the first solution: the lines before the first ----------
  sed -n '/^----------$/q;p' "$work/out" | grep -v '^%' >"$work/solution.dzn"
  if ! grep -q '^----------$' "$work/out"; then
    echo "FAIL $family/$model $data: no solution in 300 s: $(head -c 200 "$work/out")"
    failed=1; continue
  fi
  if timeout 120 minizinc --solver gecode -G std -t 60000 "$@" "$work/solution.dzn" \
       2>&1 | grep -q '^----------$'; then
    echo "ok   $family/$model $data"
  else
    echo "FAIL $family/$model $data: Gecode rejects the solution:"; cat "$work/solution.dzn"
    failed=1
  fi
done <<'TABLE'
QCP qcp-10-67-0_ext.mzn -
carseq carseq.mzn test/car_test_0.dzn
eq eq20.mzn -
golfers golfers1.mzn golfers_2_2_3.dzn
kakuro kakuro.mzn kakuro_6_6_easy.dzn
latin-squares latin-squares-fd.mzn 03.dzn
magicseq magicseq.mzn 005.dzn
nonogram non.mzn dom_06.dzn
pentominoes pentominoes-int.mzn 01.dzn
quasigroup7 quasigroup7.mzn 05.dzn
queens queens.mzn 004.dzn
schur_numbers schur.mzn 5-3.dzn
../minizinc-more/steiner-triples steiner-triples.mzn 03.dzn
@fixtures set_partition.mzn -
TABLE

# refused by name, before solving
timeout 60 minizinc --solver vorix -t 5000 "$fixtures/unsupported.mzn" >"$work/out" 2>&1
if grep -q "float variable 'share' is not supported" "$work/out"; then
  echo "ok   unsupported.mzn refused by name"
else
  echo "FAIL unsupported.mzn was not refused by name:"; cat "$work/out"; failed=1
fi
exit $failed

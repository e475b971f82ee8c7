#!/usr/bin/env bash
# Benchmark vorix-batch against the complete solvers a user would pick instead: Gecode
# through MiniZinc, CaDiCaL and MiniSat on a direct CNF encoding. Every solver gets the same
# wall-time cap; every reported solution is checked against the source problem; the result
# is a markdown table (see README.md beside this script).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
instances=${INSTANCES:-/work/shared/instances}
VORIX_BATCH=${VORIX_BATCH:-$root/build/tools/vorix-batch}
CSPCONV=${CSPCONV:-$root/build/tools/cspconv}
MKPROB_BATCH=${MKPROB_BATCH:-$root/build/tools/mkprob-batch}

cap=120
runs=8
restart=""
max_cycles=""
only=""
skip=""
quick=0
one_core=1
solvers="ours,gecode,cadical,minisat"
out="$root/build/bench-solvers"

usage() {
    cat <<EOF
usage: $0 [--quick] [--cap SECONDS] [--runs R] [--restart SPEC] [--max-cycles N] [--only REGEX]
          [--skip REGEX] [--no-one-core] [--solvers LIST] [--out DIR]
  --quick         a few small problems with a 10 s cap (a smoke test)
  --cap SECONDS   the wall-time cap of every solver on every problem (120)
  --runs R        vorix-batch --runs for the race (8)
  --restart SPEC  passed to vorix-batch as --restart SPEC (e.g. luby:1000)
  --max-cycles N  passed to vorix-batch's race (its own default when not given)
  --only REGEX    run only the problems whose names match
  --skip REGEX    leave out the problems whose names match
  --no-one-core   leave out the vorix-batch --jobs 1 column
  --solvers LIST  the solvers to run, of ours,gecode,cadical,minisat (all); runs of
                  different solvers can be joined with problems.py table
  --out DIR       where problem files, solver outputs and results go ($out)
Environment: VORIX_BATCH, CSPCONV, MKPROB_BATCH (the tools), INSTANCES (the instance tree).
EOF
}

while [ $# -gt 0 ]; do
    case "$1" in
    --quick) quick=1; cap=10 ;;
    --cap) cap=$2; shift ;;
    --runs) runs=$2; shift ;;
    --restart) restart=$2; shift ;;
    --max-cycles) max_cycles=$2; shift ;;
    --only) only=$2; shift ;;
    --skip) skip=$2; shift ;;
    --no-one-core) one_core=0 ;;
    --solvers) solvers=$2; shift ;;
    --out) out=$2; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "$0: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
    esac
    shift
done
case "$cap" in '' | *[!0-9]*) echo "$0: --cap wants whole seconds, not '$cap'" >&2; exit 2 ;; esac

wants() { [[ ,$solvers, == *,$1,* ]]; }

for tool in minizinc cadical minisat python3 timeout bc; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
done
for tool in "$VORIX_BATCH" "$CSPCONV" "$MKPROB_BATCH"; do
    [ -x "$tool" ] || { echo "$0: $tool is missing (build the tools first)" >&2; exit 2; }
done

# The portfolio race when this vorix-batch has it; otherwise one plain run (seed 1, no cycle
# limit) under the same cap, said in the output so the numbers are not mistaken for a race.
if "$VORIX_BATCH" --help 2>&1 | grep -q -- '--race'; then
    race=1
    ours_args=(--race --model all --runs "$runs" --max-seconds "$cap")
    [ -n "$restart" ] && ours_args+=(--restart "$restart")
    [ -n "$max_cycles" ] && ours_args+=(--max-cycles "$max_cycles")
    ours_mode="--race --model all --runs $runs${restart:+ --restart $restart}"
    ours_mode+="${max_cycles:+ --max-cycles $max_cycles}"
else
    race=0
    ours_args=(--max-cycles 4294967295)
    ours_mode="one stable run, seed 1 (this vorix-batch has no --race)"
fi

dimacs="$instances/dimacs-col"
# The number of colours of each graph, from the table of its SOURCES.md.
colours_of() {
    awk -F'|' -v f="$1.col" '{ gsub(/ /, "", $2); if ($2 == f) { gsub(/ /, "", $5); print $5 } }' \
        "$dimacs/SOURCES.md"
}

# One line per problem: name, then how to make it (col FILE, frb FILE, queens N, or
# mkprob followed by mkprob-batch arguments).
suite() {
    if [ "$quick" = 1 ]; then
        echo "myciel5 col myciel5"
        echo "queen8_8 col queen8_8"
        echo "frb30-15-1 frb frb30-15-1"
        echo "queens20 queens 20"
        echo "rand30x5 mkprob --vars 30 --values 5 --binary 30 28 --seed 3"
        return
    fi
    local graph
    for graph in $(ls "$dimacs"/*.col | xargs -n1 basename | sed 's/\.col$//' | sort); do
        echo "$graph col $graph"
    done
    local frb
    for frb in $(ls "$instances/frb"/*.clq.gz | xargs -n1 basename | sed 's/\.clq\.gz$//'); do
        echo "$frb frb $frb"
    done
    # random binary problems just below the crossover point of model B
    echo "rand50x10 mkprob --vars 50 --values 10 --binary 30 26 --seed 2"
    echo "rand100x10 mkprob --vars 100 --values 10 --binary 20 19 --seed 1"
    echo "rand150x10 mkprob --vars 150 --values 10 --binary 10 24 --seed 1"
    local n
    for n in 20 50 100; do echo "queens$n queens $n"; done
}

mkdir -p "$out"
results="$out/results.tsv"
: >"$results"
# the same rows with the processor seconds last
cpu_results="$out/results-cpu.tsv"
: >"$cpu_results"
log="$out/log.txt"
: >"$log"

now() { date +%s.%N; }

# run_solver OUTPUT-FILE COMMAND...: times the command under the cap and prints its exit
# status, wall seconds and processor seconds (user + system of it and its children: on a
# shared machine the wall time also measures the other work).
run_solver() {
    local output=$1
    shift
    local start end status=0 cpu
    start=$(now)
    /usr/bin/time -f "%U %S" -o "$output.time" timeout -k 5 "$((cap + 10))" "$@" \
        >"$output" 2>"$output.err" || status=$?
    end=$(now)
    cpu=$(tail -1 "$output.time" | awk 'NF == 2 { printf "%.3f", $1 + $2; exit } { print "nan" }')
    echo "$status $(echo "$end - $start" | bc -l) $cpu"
}

# record PROBLEM SPEC SOLVER OUTPUT STATUS SECONDS N K CPU: decides solved / unsat / timeout
# and checks a reported solution.
record() {
    local problem=$1 spec=$2 solver=$3 output=$4 status=$5 seconds=$6 n=$7 k=$8 cpu=${9:-nan}
    local labels verdict outcome
    labels=$(python3 "$here/problems.py" labels "$solver" "$output" "$n" "$k")
    if [ -n "$labels" ]; then
        if verdict=$(python3 "$here/problems.py" verify "$spec" "$labels"); then
            outcome=solved
        else
            outcome=WRONG
            echo "$problem $solver: WRONG solution ($verdict)" | tee -a "$log" >&2
        fi
    elif grep -q -e 'UNSATISFIABLE' -e '^UNSAT' "$output" 2>/dev/null; then
        outcome=unsat
    else
        outcome=timeout
    fi
    # beyond the cap is a timeout even with an answer: vorix-batch stops itself only at it
    if [ "$outcome" = solved ] && [ "$(echo "$seconds > $cap + 0.5" | bc)" = 1 ]; then
        outcome=timeout
    fi
    printf '%s\t%s\t%s\t%.3f\t%s\n' "$problem" "$solver" "$outcome" "$seconds" "$cap" >>"$results"
    printf '%s\t%s\t%s\t%.3f\t%s\t%s\n' "$problem" "$solver" "$outcome" "$seconds" "$cap" "$cpu" \
        >>"$cpu_results"
    printf '%-14s %-8s %-8s %7.2fs (exit %s)\n' "$problem" "$solver" "$outcome" "$seconds" "$status" \
        | tee -a "$log" >&2
}

wants ours || ours_mode="not run"
echo "cap ${cap}s; ours: $ours_mode; load: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$log" >&2

suite | while read -r name how what rest; do
    if [ -n "$only" ] && ! [[ $name =~ $only ]]; then continue; fi
    if [ -n "$skip" ] && [[ $name =~ $skip ]]; then continue; fi
    dir="$out/$name"
    mkdir -p "$dir"
    base="$dir/$name"
    case "$how" in
    col)
        k=$(colours_of "$what")
        [ -n "$k" ] || { echo "$name: no colour count in SOURCES.md" >&2; continue; }
        spec="col:$dimacs/$what.col:$k"
        "$CSPCONV" --from col --colours "$k" "$dimacs/$what.col" -o "$base.csp" 2>>"$log"
        ;;
    frb) spec="frb:$instances/frb/$what.clq.gz" ;;
    queens) spec="queens:$what" ;;
    mkprob)
        # shellcheck disable=SC2086 # the generator's arguments are split on purpose
        "$MKPROB_BATCH" $what $rest -o "$base.csp" >>"$log"
        spec="csp:$base.csp"
        ;;
    esac
    read -r n k < <(python3 "$here/problems.py" prepare "$spec" "$dir" "$name")

    if ! wants ours; then
        :
    elif [ "$race" = 1 ]; then
        read -r status seconds cpu < <(run_solver "$dir/ours.out" "$VORIX_BATCH" --jobs 0 \
            "${ours_args[@]}" "$base.csp")
    else
        read -r status seconds cpu < <(run_solver "$dir/ours.out" timeout "$cap" "$VORIX_BATCH" \
            "${ours_args[@]}" "$base.csp")
    fi
    wants ours && record "$name" "$spec" ours "$dir/ours.out" "$status" "$seconds" "$n" "$k" "$cpu"
    if wants ours && [ "$one_core" = 1 ] && [ "$race" = 1 ]; then
        read -r status seconds cpu < <(run_solver "$dir/ours1.out" "$VORIX_BATCH" --jobs 1 \
            "${ours_args[@]}" "$base.csp")
        record "$name" "$spec" ours1 "$dir/ours1.out" "$status" "$seconds" "$n" "$k" "$cpu"
    fi

    if wants gecode; then
        read -r status seconds cpu < <(run_solver "$dir/gecode.out" minizinc --solver gecode \
            --time-limit "$((cap * 1000))" "$base.mzn")
        record "$name" "$spec" gecode "$dir/gecode.out" "$status" "$seconds" "$n" "$k" "$cpu"
    fi
    if wants cadical; then
        read -r status seconds cpu < <(run_solver "$dir/cadical.out" timeout "$cap" cadical -q \
            "$base.cnf")
        record "$name" "$spec" cadical "$dir/cadical.out" "$status" "$seconds" "$n" "$k" "$cpu"
    fi
    if wants minisat; then
        rm -f "$dir/minisat.out"
        read -r status seconds cpu < <(run_solver "$dir/minisat.log" timeout "$cap" minisat \
            -verb=0 "$base.cnf" "$dir/minisat.out")
        [ -f "$dir/minisat.out" ] || : >"$dir/minisat.out"
        record "$name" "$spec" minisat "$dir/minisat.out" "$status" "$seconds" "$n" "$k" "$cpu"
    fi
done

echo
echo "Cap ${cap}s per solver and problem; ours: vorix-batch $ours_mode."
echo "Load when the run ended: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores."
echo
python3 "$here/problems.py" table "$results"

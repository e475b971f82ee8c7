#!/usr/bin/env bash
# End to end over the public XCSP3 instances: each is converted (cspconv), solved
# (vorix-batch, racing its models on one core for at most SECONDS), its solution read back
# as an XCSP3 <instantiation> (cspconv --map-back --instantiation) and checked by
# check_xcsp3.py, a checker that shares no code with the converter.
#
#   bench/xcsp3/run.sh BIN_DIR [INSTANCE_DIR] [SECONDS]
#
# Prints a table (instance, conversion, variables, seconds, result) and "N passed, N failed".
# passed: a solution was found and the checker accepts it. unsolved: converted, no solution
# within the limit (measured, not a wrong answer). failed: refused, or a solution the checker
# rejects. Exit status 1 when anything failed.
set -u
bin=${1:?usage: run.sh BIN_DIR [INSTANCE_DIR] [SECONDS]}
dir=${2:-/work/shared/instances/xcsp3/instances}
seconds=${3:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0 unsolved=0
printf '| instance | converted | CSP variables | seconds | result |\n|---|---|---|---|---|\n'
for xml in "$dir"/*.xml; do
    name=$(basename "$xml" .xml)
    csp=$work/$name.csp
    if ! timeout 300 "$bin/cspconv" --from xcsp3 "$xml" -o "$csp" 2>"$work/$name.conv"; then
        printf '| %s | no: %s | | | failed |\n' "$name" "$(tail -1 "$work/$name.conv" | cut -c1-100)"
        failed=$((failed + 1))
        continue
    fi
    vars=$(grep -vc "^=" "$csp.map")
    start=$(date +%s.%N)
    timeout $((seconds + 30)) "$bin/vorix-batch" --race --jobs 1 --max-seconds "$seconds" \
        "$csp" >"$work/$name.run" 2>&1
    took=$(echo "$(date +%s.%N) - $start" | bc)
    line=$(grep -m1 'solved=' "$work/$name.run")
    if [[ $line != *" solved=1 "* && $line != solved=1* ]]; then
        printf '| %s | yes | %s | %.1f | unsolved (%s) |\n' "$name" "$vars" "$took" \
            "$(echo "$line" | grep -o 'stopped=[a-z-]*' || echo no solution)"
        unsolved=$((unsolved + 1))
        continue
    fi
    labels=${line#*labels=}
    "$bin/cspconv" --map-back "$csp.map" --labels "$labels" --instantiation >"$work/$name.sol"
    verdict=$(python3 "$here/check_xcsp3.py" "$xml" "$work/$name.sol" 2>&1 | tail -1)
    if [[ $verdict == ok ]]; then
        printf '| %s | yes | %s | %.1f | passed |\n' "$name" "$vars" "$took"
        passed=$((passed + 1))
    else
        printf '| %s | yes | %s | %.1f | failed: %s |\n' "$name" "$vars" "$took" "$verdict"
        failed=$((failed + 1))
    fi
done
echo
echo "$passed passed, $failed failed ($unsolved unsolved within ${seconds} s)"
[[ $failed -eq 0 ]]

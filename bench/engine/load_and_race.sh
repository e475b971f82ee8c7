#!/usr/bin/env bash
# Two vorix-batch builds side by side on CSP files, best of R rounds each, interleaved so that
# both see the same load on the machine: the load alone (--max-cycles 0), one Sideways run,
# and the race of every model (--jobs 0 --race --model all). Prints a markdown table of
# processor seconds (the race's include its workers').
#
#   bench/engine/load_and_race.sh OLD_VORIX_BATCH NEW_VORIX_BATCH [-r R] FILE.csp...
set -euo pipefail
old=$1 new=$2
shift 2
rounds=3
if [ "${1:-}" = "-r" ]; then rounds=$2; shift 2; fi

# Best processor time (user + system, of the command and its workers) of a command, in
# seconds: on a machine shared with other work, the wall time mostly measures the others.
best() {
    local b=999999 t out
    out=$(mktemp)
    for _ in $(seq "$rounds"); do
        /usr/bin/time -f "%U %S" -o "$out" "$@" >/dev/null 2>&1 || true
        t=$(tail -1 "$out" | awk '{ printf "%.2f", $1 + $2 }')
        b=$(echo "$t $b" | awk '{ print ($1 < $2) ? $1 : $2 }')
    done
    rm -f "$out"
    echo "$b"
}

echo "| file | MB | load old | load new | MB/s new | Sideways old | Sideways new | race old | race new |"
echo "|---|---|---|---|---|---|---|---|---|"
for f in "$@"; do
    mb=$(awk -v s="$(stat -c %s "$f")" 'BEGIN { printf "%.1f", s / 1e6 }')
    row="| $(basename "$f") | $mb"
    lo=$(best "$old" --max-cycles 0 "$f"); ln=$(best "$new" --max-cycles 0 "$f")
    row="$row | $lo | $ln | $(awk -v m="$mb" -v t="$ln" 'BEGIN { printf "%.0f", m / t }')"
    for bin in "$old" "$new"; do
        row="$row | $(best "$bin" --model sideways --seed 1 --max-seconds 30 "$f")"
    done
    for bin in "$old" "$new"; do
        row="$row | $(best "$bin" --jobs 0 --race --model all --max-seconds 30 \
            --max-cycles 4294967295 "$f")"
    done
    echo "$row |"
done

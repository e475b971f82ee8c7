#!/usr/bin/env bash
# Two vorix-batch builds side by side on CSP files, best of R rounds each, interleaved so that
# both see the same load on the machine: the load alone (--max-cycles 0), one Sideways run,
# and the race of every model (--jobs 0 --race --model all). Prints a markdown table of
# processor seconds (the race's include its workers').
#
# With --wall, prints instead the wall seconds of the race on two workers
# (--jobs 2 --race --model all) beside its winning run made alone (the model and seed the
# race names on its line), old and new, and the ratio race / winner alone.
#
#   bench/engine/load_and_race.sh OLD_VORIX_BATCH NEW_VORIX_BATCH [-r R] [--wall] FILE.csp...
set -euo pipefail
old=$1 new=$2
shift 2
rounds=3
wall=0
if [ "${1:-}" = "-r" ]; then rounds=$2; shift 2; fi
if [ "${1:-}" = "--wall" ]; then wall=1; shift; fi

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

# Best wall time of a command in seconds, to the millisecond.
best_wall() {
    local b=999999999 t start
    for _ in $(seq "$rounds"); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        t=$(( $(date +%s%N) - start ))
        [ "$t" -lt "$b" ] && b=$t
    done
    awk -v ns="$b" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# The model and seed of the race's winner, as "--model M --seed S".
winner() {
    "$@" | awk '/solved=1/ { for (i = 1; i <= NF; ++i) { split($i, kv, "=");
        if (kv[1] == "model") m = kv[2]; if (kv[1] == "seed") s = kv[2] }
        print "--model " m " --seed " s; exit }'
}

if [ "$wall" = 1 ]; then
    race=(--jobs 2 --race --model all --max-seconds 30 --max-cycles 4294967295)
    echo "| file | winner | alone old | race old | race/alone old | alone new | race new | race/alone new |"
    echo "|---|---|---|---|---|---|---|---|"
    for f in "$@"; do
        row="| $(basename "$f")"
        wo=$(winner "$old" "${race[@]}" "$f")
        wn=$(winner "$new" "${race[@]}" "$f")
        row="$row | ${wn#--model }"
        for bin in "$old" "$new"; do
            w=$wo
            [ "$bin" = "$new" ] && w=$wn
            # shellcheck disable=SC2086
            a=$(best_wall "$bin" $w --max-seconds 30 --max-cycles 4294967295 "$f")
            r=$(best_wall "$bin" "${race[@]}" "$f")
            row="$row | $a | $r | $(awk -v a="$a" -v r="$r" 'BEGIN { printf "%.2f", (a > 0) ? r / a : 0 }')"
        done
        echo "$row |"
    done
    exit 0
fi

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

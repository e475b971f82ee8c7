#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The suite's verdict from run.sh's results-cpu.tsv files (several runs may be joined):

    summary.py RESULTS-CPU.tsv...

Per problem: the race's wall seconds against the best complete solver's wall seconds, and the
one-core race's processor seconds against the best complete solver's processor seconds (the
like-for-like figure on a machine shared with other work: one core each, the other jobs'
time left out). Then per column the geometric mean of the ratios, the wins (ours faster) and
the worst ratio. A timeout counts as the cap, so its ratio is a bound (> or <); problems that
nobody solved have no ratio.
"""
import math
import sys

COMPLETE = ("gecode", "cadical", "minisat")


def read(paths):
    rows, order = {}, []
    for path in paths:
        with open(path) as source:
            for line in source:
                problem, solver, status, wall, cap, cpu = line.rstrip("\n").split("\t")
                if problem not in rows:
                    rows[problem] = {}
                    order.append(problem)
                rows[problem][solver] = (status == "solved", float(wall), float(cpu), float(cap))
    return rows, order


def best_complete(row, index):
    solved = [(row[s][index], s) for s in COMPLETE if s in row and row[s][0]]
    return min(solved) if solved else None


def ratio(row, ours, index):
    """(text, ratio or None, ours won) of one column."""
    if ours not in row:
        return "n/a", None, False
    solved, cap = row[ours][0], row[ours][3]
    best = best_complete(row, index)
    if not solved and best is None:
        return "both unsolved", None, False
    mine = row[ours][index] if solved else cap
    theirs = best[0] if best else cap
    value = max(mine, 0.01) / max(theirs, 0.01)
    mark = "" if solved and best else (">" if not solved else "<")
    return "%s%.2f" % (mark, value), value, solved and (best is None or mine < best[0])


def seconds(row, solver, index):
    if solver not in row:
        return "n/a"
    solved, _, _, cap = row[solver]
    return "%.2f" % row[solver][index] if solved else ">%g" % cap


def main(paths):
    rows, order = read(paths)
    print("| problem | race wall | best complete wall | ratio | 1-core race CPU "
          "| best complete CPU | ratio |")
    print("|---|---|---|---|---|---|---|")
    columns = {"wall": [], "cpu": []}
    for problem in order:
        row = rows[problem]
        cells = [problem]
        for key, ours, index in (("wall", "ours", 1), ("cpu", "ours1", 2)):
            best = best_complete(row, index)
            text, value, won = ratio(row, ours, index)
            cells.append(seconds(row, ours, index))
            cells.append("%.2f %s" % best if best else ">%g" % max(r[3] for r in row.values()))
            cells.append(text)
            if value is not None:
                columns[key].append((value, won, problem, text))
        print("| " + " | ".join(cells) + " |")
    print()
    for key, label in (("wall", "race, wall"), ("cpu", "1-core race, CPU")):
        values = columns[key]
        if not values:
            continue
        mean = math.exp(sum(math.log(v) for v, _, _, _ in values) / len(values))
        worst = max(values)
        print("%s: geometric mean %.2f over %d problems, faster on %d, worst %s (%s)" % (
            label, mean, len(values), sum(won for _, won, _, _ in values), worst[3], worst[2]))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])

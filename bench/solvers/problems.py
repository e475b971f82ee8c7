#!/usr/bin/env python3
"""Problems of the solver benchmark: read them from their sources, write them for the
complete solvers (MiniZinc, CNF) and for vorix-batch (our CSP format), read back what each
solver printed, and check every reported solution against the source problem.

A problem is named by a source spec:
  col:FILE.col:K     DIMACS graph colouring with K colours
  frb:FILE.clq.gz    model-RB instance in clique form (frbN-D-i: N variables of D values)
  queens:N           N queens, one variable per row, the value is the column
  csp:FILE.csp       a binary CSP file (matrices and 9000 records), as mkprob-batch writes

Subcommands:
  prepare SPEC DIR NAME         write DIR/NAME.mzn and DIR/NAME.cnf (and DIR/NAME.csp for
                                frb and queens; col goes through cspconv, csp is used as is)
  labels SOLVER OUTPUT N K      print the labels a solver's output holds ("" when none)
  verify SPEC LABELS            exit 0 when LABELS solve the source problem, else 1
  table RESULTS.tsv...          print the markdown table of one or more benchmark runs
"""

import gzip
import math
import os
import re
import sys


class Problem:
    """n variables of k values; either a colouring (edges) or forbidden label pairs."""

    def __init__(self, n, k):
        self.n = n
        self.k = k
        self.edges = []      # colouring: the two ends may not share a value
        self.forbidden = {}  # (i, j) with i < j -> set of forbidden (a, b)
        self.queens = False  # n queens: rows and diagonals, written as != in MiniZinc

    def forbid(self, i, a, j, b):
        if i > j:
            i, a, j, b = j, b, i, a
        self.forbidden.setdefault((i, j), set()).add((a, b))

    def violations(self, labels):
        """The number of broken constraints of an assignment (a list of values)."""
        broken = sum(1 for u, v in self.edges if labels[u] == labels[v])
        for (i, j), pairs in self.forbidden.items():
            if (labels[i], labels[j]) in pairs:
                broken += 1
        return broken


def read_col(path, k):
    problem = None
    with open(path) as source:
        for line in source:
            parts = line.split()
            if not parts or parts[0] == "c":
                continue
            if parts[0] == "p":
                problem = Problem(int(parts[2]), k)
            elif parts[0] == "e":
                u, v = int(parts[1]) - 1, int(parts[2]) - 1
                if u != v:
                    problem.edges.append((min(u, v), max(u, v)))
    problem.edges = sorted(set(problem.edges))
    return problem


def read_frb(path):
    match = re.search(r"frb(\d+)-(\d+)-", os.path.basename(path))
    n, d = int(match.group(1)), int(match.group(2))
    compatible = set()
    with gzip.open(path, "rt") as source:
        for line in source:
            parts = line.split()
            if parts and parts[0] == "e":
                u, v = int(parts[1]) - 1, int(parts[2]) - 1
                compatible.add((min(u, v), max(u, v)))
    problem = Problem(n, d)
    # two labels of different variables exclude each other exactly when not adjacent
    for i in range(n):
        for j in range(i + 1, n):
            for a in range(d):
                for b in range(d):
                    if (i * d + a, j * d + b) not in compatible:
                        problem.forbid(i, a, j, b)
    return problem


def make_queens(n):
    problem = Problem(n, n)
    problem.queens = True
    for i in range(n):
        for j in range(i + 1, n):
            shift = j - i
            for a in range(n):
                for b in (a, a + shift, a - shift):
                    if 0 <= b < n:
                        problem.forbid(i, a, j, b)
    return problem


def read_csp(path):
    """Our CSP format, binary parts only (matrices and 9000 records)."""
    with open(path) as source:
        header = source.readline().split()
        numbers = source.read().split()
    n, k = int(header[0]), int(header[1])
    problem = Problem(n, k)
    pos = 0
    domains = []
    for _ in range(n):
        size = int(numbers[pos])
        domains.append(size)
        pos += 1 + size
    pos += n + n * k  # reserved numbers
    while pos < len(numbers):
        code = int(numbers[pos])
        pos += 1
        if code == 9999:
            break
        if code < 9000:
            i, j = code, int(numbers[pos])
            pos += 1
            for a in range(domains[i]):
                for b in range(domains[j]):
                    if numbers[pos] == "0":
                        problem.forbid(i, a, j, b)
                    pos += 1
        elif code == 9000:
            i, a, j, b = (int(x) for x in numbers[pos:pos + 4])
            pos += 4
            problem.forbid(i, a, j, b)
        else:
            sys.exit("problems.py: %s: section %d is not binary" % (path, code))
    if any(size != k for size in domains):
        sys.exit("problems.py: %s: domains of different sizes" % path)
    return problem


def load(spec):
    kind, _, rest = spec.partition(":")
    if kind == "col":
        path, _, k = rest.rpartition(":")
        return read_col(path, int(k))
    if kind == "frb":
        return read_frb(rest)
    if kind == "queens":
        return make_queens(int(rest))
    if kind == "csp":
        return read_csp(rest)
    sys.exit("problems.py: unknown problem kind in %r" % spec)


def write_via_rename(path, text):
    temporary = path + ".tmp"
    with open(temporary, "w") as out:
        out.write(text)
    os.replace(temporary, path)


def csp_text(problem):
    lines = ["%d %d" % (problem.n, problem.k)]
    values = " ".join(str(a) for a in range(problem.k))
    lines += ["%d %s" % (problem.k, values)] * problem.n
    lines += ["0"] * problem.n
    lines += [" ".join(["0"] * problem.k)] * problem.n
    for (i, j), pairs in sorted(problem.forbidden.items()):
        for a, b in sorted(pairs):
            lines.append("9000 %d %d %d %d" % (i, a, j, b))
    for u, v in problem.edges:
        for c in range(problem.k):
            lines.append("9000 %d %d %d %d" % (u, c, v, c))
    lines.append("9999")
    return "\n".join(lines) + "\n"


def mzn_text(problem):
    """Values 0..k-1, the labels printed on one line as vorix-batch prints them."""
    out = ['include "table.mzn";',
           "array[0..%d] of var 0..%d: x;" % (problem.n - 1, problem.k - 1)]
    if problem.queens:
        out.append("constraint forall(i, j in 0..%d where i < j)"
                   "(x[i] != x[j] /\\ x[i] + i != x[j] + j /\\ x[i] - i != x[j] - j);"
                   % (problem.n - 1))
    else:
        for u, v in problem.edges:
            out.append("constraint x[%d] != x[%d];" % (u, v))
        for (i, j), pairs in sorted(problem.forbidden.items()):
            allowed = [(a, b) for a in range(problem.k) for b in range(problem.k)
                       if (a, b) not in pairs]
            rows = "|".join("%d,%d" % ab for ab in allowed)
            out.append("constraint table([x[%d],x[%d]], [|%s|]);" % (i, j, rows))
    out.append("solve :: int_search(x, dom_w_deg, indomain_min) satisfy;")
    out.append('output ["labels=", join(" ", [show(x[i]) | i in index_set(x)]), "\\n"];')
    return "\n".join(out) + "\n"


def cnf_text(problem):
    """Direct encoding: Boolean v*k+a+1 says variable v takes value a."""
    n, k = problem.n, problem.k

    def lit(v, a):
        return v * k + a + 1

    clauses = []
    for v in range(n):
        clauses.append(" ".join(str(lit(v, a)) for a in range(k)) + " 0")
        for a in range(k):
            for b in range(a + 1, k):
                clauses.append("-%d -%d 0" % (lit(v, a), lit(v, b)))
    for u, v in problem.edges:
        for c in range(k):
            clauses.append("-%d -%d 0" % (lit(u, c), lit(v, c)))
    for (i, j), pairs in sorted(problem.forbidden.items()):
        for a, b in sorted(pairs):
            clauses.append("-%d -%d 0" % (lit(i, a), lit(j, b)))
    return "p cnf %d %d\n%s\n" % (n * k, len(clauses), "\n".join(clauses))


def prepare(spec, directory, name):
    problem = load(spec)
    base = os.path.join(directory, name)
    write_via_rename(base + ".mzn", mzn_text(problem))
    write_via_rename(base + ".cnf", cnf_text(problem))
    if spec.startswith(("frb:", "queens:")):
        write_via_rename(base + ".csp", csp_text(problem))
    print("%d %d" % (problem.n, problem.k))


def labels_from_output(solver, path, n, k):
    """The labels a solver reported, or None when it reported no solution."""
    try:
        with open(path, errors="replace") as source:
            text = source.read()
    except OSError:
        return None
    if solver in ("ours", "ours1", "gecode"):
        for line in text.splitlines():
            if solver != "gecode" and "solved=1" not in line:
                continue
            if "labels=" in line:
                return [int(x) for x in line.split("labels=", 1)[1].split()]
        return None
    # cadical prints "s SATISFIABLE" and "v" lines; minisat's result file "SAT" and a line
    if solver == "cadical":
        if "s SATISFIABLE" not in text:
            return None
        literals = [int(x) for line in text.splitlines() if line.startswith("v ")
                    for x in line[2:].split()]
    else:
        lines = text.split("\n", 1)
        if lines[0].strip() != "SAT":
            return None
        literals = [int(x) for x in lines[1].split()]
    labels = [None] * n
    for literal in literals:
        if literal > 0 and literal <= n * k:
            v, a = divmod(literal - 1, k)
            if labels[v] is None:
                labels[v] = a
    return labels


def verify(spec, text):
    problem = load(spec)
    try:
        labels = [int(x) for x in text.split()]
    except ValueError:
        return "malformed labels"
    if len(labels) != problem.n:
        return "%d labels for %d variables" % (len(labels), problem.n)
    if any(a < 0 or a >= problem.k for a in labels):
        return "a label outside 0..%d" % (problem.k - 1)
    broken = problem.violations(labels)
    return "%d constraints broken" % broken if broken else None


SOLVERS = ["ours", "gecode", "cadical", "minisat"]


def cell(result, cap):
    status, seconds = result
    if status == "solved":
        return "%.2f" % seconds
    if status in ("unsat", "WRONG"):
        return status
    return ">%g" % cap  # timeout, crash or no answer


def table(paths):
    """Rows: problem, solver, status, seconds, cap; several runs' files may be joined."""
    results, order, caps = {}, [], {}
    for path in paths:
        with open(path) as source:
            for line in source:
                problem, solver, status, seconds, limit = line.rstrip("\n").split("\t")
                if problem not in results:
                    results[problem] = {}
                    order.append(problem)
                results[problem][solver] = (status, float(seconds))
                caps[problem] = max(caps.get(problem, 0.0), float(limit))
    print("| problem | ours (s) | gecode (s) | cadical (s) | minisat (s) | best complete (s) "
          "| ours/best | ours, 1 core (s) | ours1/best | solved by |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    logs = {"ours": [], "ours1": []}
    tally = {s: 0 for s in SOLVERS + ["ours1"]
             if any(s in row for row in results.values())}
    for problem in order:
        row, cap = results[problem], caps[problem]
        complete = [row[s][1] for s in SOLVERS[1:] if s in row and row[s][0] == "solved"]
        best = min(complete) if complete else None
        solvers = [s for s in tally if row.get(s, ("", 0))[0] == "solved"]
        for solver in solvers:
            tally[solver] += 1
        cells = [problem]
        cells += [cell(row[s], cap) if s in row else "n/a" for s in SOLVERS]
        cells.append("%.2f" % best if best is not None else "— (>%g)" % cap)
        for ours in ("ours", "ours1"):
            if ours == "ours1":
                cells.append(cell(row[ours], cap) if ours in row else "n/a")
            if ours not in row:
                cells.append("n/a")
                continue
            solved = row[ours][0] == "solved"
            if not solved and best is None:
                cells.append("both unsolved")
                continue
            # a timeout counts as the cap, so the ratio is a bound: > when ours
            # timed out, < when every complete solver did
            mine = row[ours][1] if solved else cap
            theirs = best if best is not None else cap
            ratio = max(mine, 0.01) / max(theirs, 0.01)
            logs[ours].append(math.log(ratio))
            mark = "" if solved and best is not None else (">" if not solved else "<")
            cells.append("%s%.2f" % (mark, ratio))
        cells.append(", ".join(solvers) if solvers else "**none**")
        print("| " + " | ".join(cells) + " |")
    print()
    for ours, values in logs.items():
        if values:
            print("Geometric mean of %s/best over %d problems: %.2f" % (
                "ours" if ours == "ours" else "ours (1 core)", len(values),
                math.exp(sum(values) / len(values))))
    print("Solved within the cap (%s s) of %d problems: %s" % (
        "/".join("%g" % c for c in sorted(set(caps.values()))), len(order), ", ".join(
        "%s %d" % (s, tally[s]) for s in tally)))


def main(argv):
    if len(argv) >= 4 and argv[0] == "prepare":
        prepare(argv[1], argv[2], argv[3])
    elif len(argv) == 5 and argv[0] == "labels":
        labels = labels_from_output(argv[1], argv[2], int(argv[3]), int(argv[4]))
        if labels is not None and None not in labels:
            print(" ".join(str(a) for a in labels))
    elif len(argv) == 3 and argv[0] == "verify":
        problem = verify(argv[1], argv[2])
        if problem:
            print(problem)
            return 1
    elif len(argv) >= 2 and argv[0] == "table":
        table(argv[1:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

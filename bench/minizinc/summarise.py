#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Per-family table of a run.sh CSV: instances, solved by each solver, proved unsatisfiable
(by either; counted apart from the solved), and the geometric mean of vorix/Gecode time
over the instances both solved."""
import csv
import math
import sys
from collections import defaultdict

rows = list(csv.DictReader(open(sys.argv[1])))
cap = sys.argv[2] if len(sys.argv) > 2 else "?"
runs = defaultdict(dict)  # (family, instance) -> solver -> (status, seconds)
for r in rows:
    runs[(r["family"], r["instance"])][r["solver"]] = (r["status"], float(r["seconds"]))

table = defaultdict(lambda: {"n": 0, "unsat": 0, "gecode": 0, "vorix": 0, "err": 0, "ratios": []})
for (family, _), by in runs.items():
    t = table[family]
    t["n"] += 1
    if "UNSAT" in (s for s, _ in by.values()):
        t["unsat"] += 1
        continue
    g, v = by.get("gecode", ("", 0)), by.get("vorix", ("", 0))
    t["gecode"] += g[0] == "SAT"
    t["vorix"] += v[0] == "SAT"
    t["err"] += v[0] == "ERROR"
    if g[0] == "SAT" and v[0] == "SAT":
        t["ratios"].append(max(v[1], 0.01) / max(g[1], 0.01))

def geomean(xs):
    return math.exp(sum(map(math.log, xs)) / len(xs)) if xs else float("nan")

print(f"| family | instances | proved unsat | Gecode solved | vorix -p 2 solved | vorix refused/error "
      f"| both | geo. mean vorix/Gecode |  (cap {cap} s)")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
total = {"n": 0, "unsat": 0, "gecode": 0, "vorix": 0, "err": 0, "ratios": []}
for family in sorted(table):
    t = table[family]
    for k in total:
        total[k] += t[k]
    gm = geomean(t["ratios"])
    print(f"| {family} | {t['n']} | {t['unsat']} | {t['gecode']} | {t['vorix']} | {t['err']} "
          f"| {len(t['ratios'])} | {'-' if math.isnan(gm) else f'{gm:.2f}'} |")
gm = geomean(total["ratios"])
print(f"| all | {total['n']} | {total['unsat']} | {total['gecode']} | {total['vorix']} | "
      f"{total['err']} | {len(total['ratios'])} | {'-' if math.isnan(gm) else f'{gm:.2f}'} |")

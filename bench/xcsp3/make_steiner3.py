#!/usr/bin/env python3
"""Writes a Steiner triple instance in the form the public XCSP3 instances use: a small file
(about 1 MB for n = 8) whose one table of 6-tuples is shared by a group over every pair of
triples, the shape that tests how much memory reading a large group costs.

    bench/xcsp3/make_steiner3.py N > Steiner3-N.xml

x[i] is the i-th triple of values 1..N, strictly increasing; two triples share at most one
value (a table of all pairs of triples of distinct values that do)."""
import itertools
import sys


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 8
    triples = n * (n - 1) // 6
    out = sys.stdout
    out.write('<instance format="XCSP3" type="CSP">\n  <variables>\n')
    out.write(f'    <array id="x" size="[{triples}][3]"> 1..{n} </array>\n')
    out.write('  </variables>\n  <constraints>\n    <group>\n')
    out.write('      <ordered>\n        <list> %0 %1 %2 </list>\n'
              '        <operator> lt </operator>\n      </ordered>\n')
    for i in range(triples):
        out.write(f'      <args> x[{i}][] </args>\n')
    out.write('    </group>\n    <group>\n      <extension>\n        <list> %... </list>\n'
              '        <supports> ')
    ordered = list(itertools.permutations(range(1, n + 1), 3))
    for a in ordered:
        for b in ordered:
            if len(set(a) & set(b)) <= 1:
                out.write('(%d,%d,%d,%d,%d,%d)' % (a + b))
    out.write(' </supports>\n      </extension>\n')
    for i, j in itertools.combinations(range(triples), 2):
        if j == i + 1:
            out.write(f'      <args> x[{i}..{j}][] </args>\n')
        else:
            out.write(f'      <args> x[{i}][] x[{j}][] </args>\n')
    out.write('    </group>\n  </constraints>\n</instance>\n')


if __name__ == "__main__":
    main()

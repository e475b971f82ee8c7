#!/usr/bin/env python3
"""Checks of the benchmark's encoders and verifier on problems small enough to enumerate:
every encoding must have exactly the solutions of the source problem.
Run: python3 bench/solvers/test_problems.py"""

import gzip
import itertools
import os
import tempfile
import unittest

import problems


def brute_solutions(problem):
    return {labels for labels in itertools.product(range(problem.k), repeat=problem.n)
            if problem.violations(list(labels)) == 0}


def cnf_solutions(text, n, k):
    """Enumerates the CNF's models with exactly one true Boolean per variable (the encoding's
    at-most-one and at-least-one clauses are checked by the clause test below)."""
    clauses = [[int(x) for x in line.split()[:-1]] for line in text.splitlines()[1:]]
    found = set()
    for labels in itertools.product(range(k), repeat=n):
        true = {v * k + a + 1 for v, a in enumerate(labels)}
        if all(any((lit > 0) == (abs(lit) in true) for lit in clause) for clause in clauses):
            found.add(labels)
    return found


class EncodingTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text, zipped=False):
        path = os.path.join(self.dir.name, name)
        with (gzip.open(path, "wt") if zipped else open(path, "w")) as out:
            out.write(text)
        return path

    def cases(self):
        """Source specs of small problems with known numbers of solutions."""
        triangle = self.write("tri.col", "c a triangle and a pendant\np edge 4 4\n"
                              "e 1 2\ne 2 3\ne 1 3\ne 3 4\n")
        # frb2-2-1: 2 variables of 2 values; labels 1,2 (x0) and 3,4 (x1); only (0,1)
        # and (1,0) compatible
        frb = self.write("frb2-2-1.clq.gz", "p edge 4 2\ne 1 4\ne 2 3\n", zipped=True)
        return [("col:%s:3" % triangle, 4, 12), ("col:%s:2" % triangle, 4, 0),
                ("frb:" + frb, 2, 2), ("queens:4", 4, 2), ("queens:3", 3, 0)]

    def test_sources_have_the_known_solution_counts(self):
        for spec, n, count in self.cases():
            with self.subTest(spec=spec):
                problem = problems.load(spec)
                self.assertEqual(problem.n, n)
                self.assertEqual(len(brute_solutions(problem)), count)

    def test_cnf_has_exactly_the_solutions(self):
        for spec, _, _ in self.cases():
            with self.subTest(spec=spec):
                problem = problems.load(spec)
                self.assertEqual(cnf_solutions(problems.cnf_text(problem), problem.n,
                                               problem.k), brute_solutions(problem))

    def test_cnf_holds_at_least_one_and_at_most_one_per_variable(self):
        problem = problems.load("queens:4")
        clauses = problems.cnf_text(problem).splitlines()[1:]
        self.assertIn("1 2 3 4 0", clauses)
        self.assertIn("-1 -4 0", clauses)
        self.assertIn("-13 -16 0", clauses)

    def test_csp_text_reads_back_the_same_forbidden_pairs(self):
        for spec, _, _ in self.cases():
            with self.subTest(spec=spec):
                problem = problems.load(spec)
                path = self.write("back.csp", problems.csp_text(problem))
                back = problems.read_csp(path)
                self.assertEqual((back.n, back.k), (problem.n, problem.k))
                self.assertEqual(brute_solutions(back), brute_solutions(problem))

    def test_verify_refuses_wrong_assignments(self):
        triangle = self.cases()[0][0]
        table = [("0 1 2 0", None), ("0 1 2 2", "1 constraints broken"),
                 ("0 0 0 0", "4 constraints broken"), ("0 1 2", "3 labels for 4 variables"),
                 ("0 1 3 0", "a label outside 0..2"), ("0 x 2 0", "malformed labels")]
        for labels, verdict in table:
            with self.subTest(labels=labels):
                self.assertEqual(problems.verify(triangle, labels), verdict)

    def test_labels_are_read_from_each_solvers_output(self):
        table = [("ours", "file=a model=stable seed=1 solved=1 cycles=3 labels=2 0 1\n",
                  [2, 0, 1]),
                 ("ours", "file=a model=stable seed=1 solved=0 cycles=9 labels=2 0 0\n", None),
                 ("gecode", "labels=1 2 0\n----------\n", [1, 2, 0]),
                 ("gecode", "=====UNKNOWN=====\n", None),
                 ("cadical", "s SATISFIABLE\nv -1 2 -3 -4\nv 5 -6 7 -8 -9 0\n", [1, 1, 0]),
                 ("cadical", "s UNSATISFIABLE\n", None),
                 ("minisat", "SAT\n1 -2 -3 -4 -5 6 -7 8 -9 0\n", [0, 2, 1]),
                 ("minisat", "UNSAT\n", None)]
        for solver, text, labels in table:
            with self.subTest(solver=solver, text=text):
                path = self.write("out.txt", text)
                self.assertEqual(problems.labels_from_output(solver, path, 3, 3), labels)


if __name__ == "__main__":
    unittest.main()

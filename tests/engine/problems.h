#pragma once
#include <string>

// Writers of CSP texts for the tests, the benchmarks and the sample files. Every problem
// has d values for each of its n variables; the same arguments give the same text.
namespace problems {

// n-queens, one variable per row, one matrix section per pair of rows.
std::string queens(unsigned n);
// n-queens as single forbidden pairs (records 9000): about n^3 / 1.5 records.
std::string queens_pairs(unsigned n);
// A graph of n vertices with the given number of edges, drawn so that a hidden
// colouring with `colours` colours satisfies it; one matrix section per edge.
std::string colouring(unsigned n, unsigned edges, unsigned colours, unsigned seed);
// A sparse graph of n vertices (any n: single forbidden pairs, records 9000, since a
// variable from 9000 up cannot open a matrix section): `edges` distinct edges, each joining
// two vertices of different colours of a hidden colouring with `colours` colours.
std::string sparse_colouring(unsigned n, unsigned edges, unsigned colours, unsigned seed);
// Random binary problem: each pair of variables is constrained with probability
// density, and then each of its d x d pairs is forbidden with probability tightness.
std::string random_binary(unsigned n, unsigned d, double density, double tightness, unsigned seed);
// Random at-most records (9010) of the given arity over n variables, bound 1, each
// counting two values; plus a light sprinkle of binary pairs.
std::string at_most_heavy(unsigned n, unsigned d, unsigned records, unsigned arity, unsigned seed);

// The header line, the variable records and the reserved numbers.
std::string header(unsigned n, unsigned d);

} // namespace problems

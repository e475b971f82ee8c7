#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "support/conversion_budget.h"
#include "support/csp_problem.h"
#include "support/variable_map.h"

// DIMACS graph colouring (.col) to a CSP: one variable per vertex with one value per colour,
// and per edge a matrix that forbids both ends the same colour (zeros on the diagonal), or,
// when that is shorter to write, the same forbidden pairs as records 9000, in the same order
// (the same network either way).
// Lines: "c" comments, "p edge N M" (or "p col N M"), "e u v" with vertices from 1.
// The map names the vertices by their numbers and the colours 1 to k.

struct ColConversion {
    CspProblem problem;             // the colouring problem
    VariableMap map;                // vertex numbers and colours
    std::vector<std::string> notes; // things the user should know (merged duplicate edges)
};

// false with "source:line: reason" on a file outside the format, or one that no colouring
// can satisfy (an edge from a vertex to itself); false with "source: reason" when the problem
// would need more memory than the limit (conversion_budget.h): each edge becomes a matrix of
// colours x colours entries, each vertex colours names in the map. The estimate is checked
// before anything of the problem is built.
bool convert_col(std::istream& in, const std::string& source, unsigned colours, ColConversion& out,
                 std::string& error, double memory_limit = CONVERSION_MEMORY_LIMIT);

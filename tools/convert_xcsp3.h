#pragma once
#include <string>
#include <vector>

#include "support/conversion_budget.h"
#include "support/csp_problem.h"
#include "support/variable_map.h"

// XCSP3 (CSP instances) to a CSP. Accepted: integer <var> and <array> declarations with one
// domain of values and ranges ("0..9", "1 3 5"), <extension> with <supports> or <conflicts>
// of any arity (stars included), <count> with constant values and a condition lt, le, ge,
// gt or eq, and <group> and <block> around them. Everything else is refused by name.
//
// Each variable's values are numbered 0, 1, ... in increasing order; the map keeps the
// original values. Unary extensions shrink domains; binary supports become matrices and
// binary conflicts forbidden pairs; longer conflicts become illegal records, and longer
// supports their complement within the domains (refused over a million tuples). A count
// becomes an at-most or at-least record (or both for eq) over variables sharing a domain.
//
// Limits (xcsp3_text.h): <block> and <group> nest at most XCSP3_MAX_NESTING (32) deep; the
// groups of an instance expand to at most XCSP3_LIMIT (a million) constraints, counted before
// any is built; a variable has at most 65536 values once unary constraints have shrunk it; and
// everything built together stays within the memory limit (conversion_budget.h).

struct Xcsp3Conversion {
    CspProblem problem;             // the converted problem
    VariableMap map;                // names and original values
    std::vector<std::string> notes; // constraints dropped because they always hold
};

// false with "source: reason" for a file it cannot or will not convert.
bool convert_xcsp3(const std::string& xml, const std::string& source, Xcsp3Conversion& out,
                   std::string& error, double memory_limit = CONVERSION_MEMORY_LIMIT);

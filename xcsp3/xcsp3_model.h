// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <vector>

#include "compiler/fd_model.h"
#include "support/conversion_budget.h"

// An XCSP3 instance read into an FdModel, for compile() (compiler.h) to turn into a CSP.
//
// Read: integer and symbolic <var> and <array> declarations (symbols are coded 0, 1, ... in
// order of first appearance, and written back by name in the map) (one domain of values and ranges
// per declaration, "as" for a copy), and the constraints of XCSP3-core over them: extension
// (supports or conflicts, stars), intension (xcsp3_expr.h), allDifferent (with except),
// allEqual, sum (constant coefficients), count, nValues, cardinality, element (every core
// form), minimum, maximum, ordered, lex, instantiation, regular, mdd, channel, clause,
// noOverlap, cumulative, stretch, circuit and precedence (xcsp3_kinds.def); conditions lt le ge gt
// eq ne over an integer or a variable, and in over a range; lists with arrays and ranges
// ("x[]", "x[2..4]", "m[][0]"); <group> with %0, %1, ... and %..., and <block>.
// Refused by name and place: everything else, among it other variable types, reification
// attributes, the few forms the kinds' handlers name (an <index> with a rank, say), and
// objectives (the CSP written is a satisfaction problem; an empty <objectives> is ignored).
// A table written once for a group is kept once for all its scopes of equal domains.
//
// The declared variables come first in the model, in declaration order, named as written
// ("q[3]", "m[1][0]") and marked for output; variables a decomposition introduces follow
// unnamed. Unary extensions and instantiations shrink domains as they are read.
//
// Limits (xcsp3_text.h): <block> and <group> nest at most XCSP3_MAX_NESTING (32) deep; the
// groups of an instance expand to at most XCSP3_LIMIT (a million) constraints, counted before
// any is built; a variable has at most 65536 values once unary constraints have shrunk it;
// an expression nests at most XCSP3_MAX_EXPRESSION_DEPTH deep; and everything read stays
// within the memory limit (conversion_budget.h).

struct Xcsp3Model {
    FdModel model;
    std::vector<std::string> notes;   // constraints left out because they always hold
    double memory_used = 0;           // estimated bytes of what reading built
    std::vector<std::string> symbols; // symbolic values by their codes 0, 1, ...
    std::vector<bool> symbolic;       // per declared variable: its values are symbol codes
};

// "extension, intension, ..., group, slide and block": the kinds read (xcsp3_kinds.def).
std::string xcsp3_kind_list();

// false with "source: reason" for a file it cannot or will not read.
bool read_xcsp3(const std::string& xml, const std::string& source, Xcsp3Model& out,
                std::string& error, double memory_limit = CONVERSION_MEMORY_LIMIT);

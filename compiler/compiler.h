// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <vector>

#include "compiler/fd_model.h"
#include "support/csp_problem.h"
#include "support/variable_map.h"

// Compiles an FdModel exactly into a CspProblem: every solution of the problem, read back
// through `bindings`, is a solution of the model, and every solution of the model is reached
// by at least one solution of the problem (auxiliary variables are functionally determined).
// Presolve first: unary constraints prune domains, fixed variables are substituted,
// equalities unify variables, values and variables that no constraint can use are dropped.
// Budgets are checked before anything is built: a constraint beyond them is refused by its
// origin with the figure, never dropped or weakened.
//
// What each kind becomes (fixed variables substituted, repeated variables merged):
// - AllDifferent: one at-most record (bound 1) per value that two or more variables can take.
// - Count: an at-most and/or at-least record over the variables that may or may not count;
//   a count that must avoid one value strictly inside its range goes by partial sums.
// - Linear: one variable prunes its domain; two make forbidden pairs or a matrix, found by
//   search per value; 0/1 variables with one coefficient make a count; three or more are
//   enumerated as illegal tuples or summed through partial sums (auxiliary variables kept to
//   the totals that can still reach the range), whichever makes fewer nodes; an equation
//   with few solutions may instead go by them: a variable whose value tells them apart (or
//   an auxiliary one naming the solution) forbids by pairs the others' other values.
// - LinearReif, CountVar: enumerated when the scope is small, else a partial sum holding the
//   total, tied to the Boolean or the count by pairs; a CountVar whose count is fixed is a
//   Count.
// - Element: pairs between index and result. ElementVar: enumerated when small, else for each
//   entry i the triples (index = i, vars[i] = a, result = b != a). ElementVar2d: the same per
//   cell, scoped by both indices (row = i, column = j, the cell's entry = a, result = b != a).
// - Table: conflicts are illegal tuples (pairs when binary); supports are their complement,
//   or an auxiliary variable naming the tuple taken, tied to each variable by pairs.
// - Clause: one illegal tuple of the values that make every literal false.
// - Relation: the scope's violating tuples (product within max_tuples).
// Variables counted together share one numbering (the union of their values); a value of the
// union outside a variable's own values is forbidden by an at-most record of bound 0. An
// objective that is not fixed stays a variable of the problem, so a front end can tighten it.

struct CompileLimits {
    double memory_bytes = 1024.0 * 1024 * 1024; // everything built together
    double max_tuples = 1e6;     // tuples enumerated for one constraint (or one piece of it)
    double max_nodes = 5e7;      // constraint nodes of the whole problem
    unsigned max_domain = 65536; // values of one variable of the problem
    bool presolve = true;        // off: only empty domains are looked for (to compare, debug)
    // A linear or all-different constraint whose encoding by tuples and pairs would make more
    // nodes than this (or be refused) becomes one native node (linear, all-different) instead.
    // Infinity: never.
    double native_above = 20000;
};

// How a model variable is read from a solution of the problem.
struct FdBinding {
    int csp_var = -1;            // the problem's variable, or -1 when fixed
    FdValue fixed = 0;           // the value, when fixed
    std::vector<FdValue> values; // the model value of each value number of csp_var
    // In no constraint that is left (csp_var -1): any value of `values` will do; `fixed`
    // holds the first, which model_value() reports.
    bool free = false;
};

struct Compiled {
    CspProblem problem;
    VariableMap map;                 // names and original values of the problem's variables
    std::vector<FdBinding> bindings; // one per model variable
    std::vector<std::string> notes;  // presolve's remarks (constraints that always hold, ...)
    bool unsatisfiable = false;      // presolve proved it (an empty domain): problem empty
    std::string unsat_reason;        // which constraint emptied which domain
};

// false with a message naming the constraint (its origin) and the figure that refused it.
bool compile(const FdModel& model, const CompileLimits& limits, Compiled& out, std::string& error);

// The model's value of variable v in a solution of the problem (one value number per
// problem variable, as vorix-batch prints its labels).
FdValue model_value(const Compiled& c, FdVar v, const std::vector<unsigned>& labels);

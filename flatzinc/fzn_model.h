// SPDX-License-Identifier: MIT
#pragma once
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "compiler/fd_model.h"
#include "flatzinc/fzn_syntax.h"

// A FlatZinc model given meaning: its variables and constraints recorded in an FdModel, and
// what a solution prints. Constraints outside the supported set, float and set variables,
// and integer variables without a domain are refused here, before anything is solved.

// One item a solution prints: a variable ("x = 3;") or an array ("a = array2d(...);").
struct FznOutput {
    std::string name;
    bool boolean = false;                              // printed as true/false
    std::vector<std::pair<long long, long long>> dims; // index sets of an array; empty: scalar
    std::vector<FdVar> vars;                           // the values, in row-major order
};

struct FlatZincModel {
    FdModel model;
    std::vector<FznOutput> outputs;
    std::vector<FdVar> decisions; // the output variables, each once: what makes solutions distinct
};

// Largest domain a variable of the file may have (values), and all domains together.
constexpr long long FZN_MAX_DOMAIN = 1 << 20;
constexpr long long FZN_MAX_TOTAL_VALUES = 1 << 26;

// Gives the parsed file its meaning; false with "source:line: reason" (a refused constraint
// is named: "source:12: constraint 'float_lin_eq' is not supported").
bool build_flatzinc(const FznFile& file, const std::string& source, FlatZincModel& out,
                    std::string& error);

// parse_fzn then build_flatzinc on a file.
bool read_flatzinc(const std::string& path, FlatZincModel& out, std::string& error);

// SPDX-License-Identifier: MIT
#pragma once
#include <map>
#include <string>
#include <utility>

#include "flatzinc/fzn_syntax.h"

// Bounds for the `var int` declarations that have none, implied by the constraints that
// define them: a sum, a product, a power, a quotient, a count, an element of an array. Every
// solution satisfies those constraints, so the interval leaves none out. A variable no such
// constraint bounds is not in the result (and is refused by the reader).
std::map<std::string, std::pair<long long, long long>> implied_bounds(const FznFile& file);

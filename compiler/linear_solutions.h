// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "compiler/partial_sums.h"

// The solutions of an equation sum of term_i(x_i) = total, found by a search that the bounds of
// the terms still to add prune; the last input is solved for, not enumerated. An equation whose
// terms are spread far apart (an index computed from a row and a column, random coefficients)
// has few solutions where its violating tuples are many.
struct LinearSolutions {
    std::size_t width = 0;           // inputs per solution
    std::vector<std::uint32_t> flat; // per solution, each input's value position
    std::size_t count() const { return width == 0 ? 0 : flat.size() / width; }
    std::uint32_t at(std::size_t solution, std::size_t input) const {
        return flat[solution * width + input];
    }
};

// false when there are more than `max_solutions` or the search would take more than
// `max_steps` steps (then `out` means nothing).
bool enumerate_linear_solutions(const std::vector<SumInput>& inputs, FdWide total,
                                double max_solutions, double max_steps, LinearSolutions& out);

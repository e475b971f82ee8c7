// SPDX-License-Identifier: MIT
#pragma once
#include <vector>

#include "compiler/fd_model.h"

// What a recorded constraint means, on values: the one definition that presolve and the
// enumeration of small scopes both follow.

// The model variables a constraint reads, in the order its values are given to
// ConstraintMeaning::holds: `vars`, then `target` when set, then `index` when set.
std::vector<FdVar> involved_vars(const FdConstraint& c);

// Wide enough for any sum of products of two long longs that a model can hold.
using FdWide = __int128;
// Beyond any bound a sum of the model can reach: an open end of a range.
const FdWide WIDE_INF = FdWide(1) << 100;

// Division rounded towards minus and plus infinity (C++ rounds towards zero).
inline FdWide floor_div(FdWide a, FdWide d) {
    FdWide q = a / d;
    if ((a % d != 0) && ((a < 0) != (d < 0))) --q;
    return q;
}
inline FdWide ceil_div(FdWide a, FdWide d) {
    return -floor_div(-a, d);
}

bool rel_holds(FdWide lhs, FdRel rel, FdWide rhs);

// The first constraint of `model` that `values` (one per model variable) breaks, or -1: a
// solution read back through compile()'s bindings can be checked against the model itself.
long first_broken(const FdModel& model, const std::vector<FdValue>& values);

class ConstraintMeaning {
  public:
    explicit ConstraintMeaning(const FdModel& model);

    // Whether constraint `ci` holds for the values of involved_vars(), in that order.
    bool holds(std::size_t ci, const FdValue* values) const;

  private:
    const FdModel& model_;
};

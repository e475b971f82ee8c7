// SPDX-License-Identifier: MIT
#include "compiler/fd_eval.h"

#include <algorithm>

// Decides whether an assignment of values satisfies a model's constraints, working directly from
// each constraint's definition. involved_vars fixes the scope order: the listed variables, then
// target, index and index2 where present (negative means absent). ConstraintMeaning::holds reads
// its values by position in that same order, so the two must change together. first_broken ties
// them together, gathering each constraint's scope from a full assignment and stopping at the
// first one that fails.
std::vector<FdVar> involved_vars(const FdConstraint& c) {
    std::vector<FdVar> out = c.vars;
    if (c.target >= 0) out.push_back(c.target);
    if (c.index >= 0) out.push_back(c.index);
    if (c.index2 >= 0) out.push_back(c.index2);
    return out;
}

bool rel_holds(FdWide lhs, FdRel rel, FdWide rhs) {
    switch (rel) {
    case FdRel::Eq:
        return lhs == rhs;
    case FdRel::Ne:
        return lhs != rhs;
    case FdRel::Lt:
        return lhs < rhs;
    case FdRel::Le:
        return lhs <= rhs;
    case FdRel::Gt:
        return lhs > rhs;
    case FdRel::Ge:
        return lhs >= rhs;
    }
    return false;
}

ConstraintMeaning::ConstraintMeaning(const FdModel& model) : model_(model) {}

namespace {

FdWide linear_sum(const FdConstraint& c, const FdValue* values) {
    FdWide sum = 0;
    // Widening the coefficient before multiplying makes the product itself FdWide, not just the
    // running sum.
    for (std::size_t i = 0; i < c.vars.size(); ++i)
        sum += FdWide(c.coefs[i]) * values[i];
    return sum;
}

FdWide counted(const FdConstraint& c, const FdValue* values) {
    FdWide n = 0;
    for (std::size_t i = 0; i < c.vars.size(); ++i)
        n += std::binary_search(c.values.begin(), c.values.end(), values[i]);
    return n;
}

} // namespace

bool ConstraintMeaning::holds(std::size_t ci, const FdValue* values) const {
    const FdConstraint& c = model_.constraints()[ci];
    const std::size_t n = c.vars.size();
    using Kind = FdConstraint::Kind;
    switch (c.kind) {
    case Kind::Linear:
        return rel_holds(linear_sum(c, values), c.rel, c.rhs);
    case Kind::LinearReif: {
        const bool b = values[n] != 0;
        const bool inner = rel_holds(linear_sum(c, values), c.rel, c.rhs);
        // Half reification (implied) constrains only when the Boolean, at position n, is nonzero;
        // otherwise the Boolean and the relation must agree both ways.
        return c.implied ? (!b || inner) : b == inner;
    }
    case Kind::AllDifferent: {
        std::vector<FdValue> v(values, values + n);
        std::sort(v.begin(), v.end());
        return std::adjacent_find(v.begin(), v.end()) == v.end();
    }
    case Kind::Count:
        return rel_holds(counted(c, values), c.rel, c.rhs);
    case Kind::CountVar:
        return rel_holds(counted(c, values), c.rel, values[n]);
    case Kind::Element: {
        // Here the scope is result, then index. With base 1, index 1 reads table[0] and index 0
        // gives -1, which fails.
        const FdWide at = FdWide(values[1]) - c.base;
        return at >= 0 && at < FdWide(c.table.size()) &&
               c.table[static_cast<std::size_t>(at)] == values[0];
    }
    case Kind::ElementVar: {
        const FdWide at = FdWide(values[n + 1]) - c.base;
        return at >= 0 && at < FdWide(n) && values[static_cast<std::size_t>(at)] == values[n];
    }
    case Kind::ElementVar2d: {
        const FdWide row = FdWide(values[n + 1]) - c.base, col = FdWide(values[n + 2]) - c.base2;
        // The column needs its own bound, or it would spill into the next row: with 3 columns, row
        // 0, column 4 would read cell 4, which is row 1, column 1. Too large a row is caught by
        // the test against n.
        if (row < 0 || col < 0 || col >= c.columns) return false;
        const FdWide at = row * c.columns + col;
        return at < FdWide(n) && values[static_cast<std::size_t>(at)] == values[n];
    }
    case Kind::Table: {
        const std::vector<FdValue> t(values, values + n);
        const FdTuples& tuples = *c.tuples; // sorted by FdModel::table
        return std::binary_search(tuples.begin(), tuples.end(), t) == c.support;
    }
    case Kind::Clause:
        // The first npos literals want a nonzero value, the rest want zero. One match suffices, so
        // an empty clause is false.
        for (std::size_t i = 0; i < n; ++i)
            if ((values[i] != 0) == (i < c.npos)) return true;
        return false;
    case Kind::Relation:
        return c.holds(values);
    }
    return false;
}

// Returns the lowest index of a violated constraint, or -1 if all hold; values is indexed by model
// variable.
long first_broken(const FdModel& model, const std::vector<FdValue>& values) {
    const ConstraintMeaning meaning(model);
    std::vector<FdValue> scope;
    for (std::size_t ci = 0; ci < model.constraints().size(); ++ci) {
        scope.clear();
        for (FdVar v : involved_vars(model.constraints()[ci]))
            scope.push_back(values[static_cast<std::size_t>(v)]);
        if (!meaning.holds(ci, scope.data())) return static_cast<long>(ci);
    }
    return -1;
}

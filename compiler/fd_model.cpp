// SPDX-License-Identifier: MIT
#include "compiler/fd_model.h"

#include <algorithm>

// Records a model as plain data: each constraint method starts from a default FdConstraint, fills
// the fields its kind reads and appends it to constraints_, leaving the rest at their defaults.
// Variables live in vars_ and constraints name them by position, so a variable is added before the
// constraints that use it. Domains, counted values and tuples given by value are sorted and
// deduplicated on the way in, which lets later code search them by bisection. Array lengths and
// variable indices are stored as given.
FdVar FdModel::add_var(std::string name, std::vector<FdValue> domain, bool output) {
    // std::unique drops only neighbouring repeats, so the sort must come first: {3, 1, 3} becomes
    // {1, 3}.
    std::sort(domain.begin(), domain.end());
    domain.erase(std::unique(domain.begin(), domain.end()), domain.end());
    vars_.push_back(FdVariable{std::move(name), std::move(domain), output});
    return static_cast<FdVar>(vars_.size() - 1);
}

FdVar FdModel::constant(FdValue v) {
    // constants_ is ordered by value, and -1 is below any real variable index, so the search lands
    // on the entry for v if there is one. With {(2, 0), (5, 3)}, v = 5 finds (5, 3) and returns 3;
    // v = 4 stops at the same entry, differs, and is inserted before it.
    const auto at =
        std::lower_bound(constants_.begin(), constants_.end(), std::pair<FdValue, FdVar>(v, -1));
    if (at != constants_.end() && at->first == v) return at->second;
    const FdVar var = add_var("", {v});
    // `at` is still valid because add_var changes vars_ and not constants_; inserting there keeps
    // the order that the search needs.
    constants_.insert(at, {v, var});
    return var;
}

void FdModel::linear(std::vector<FdValue> coefs, std::vector<FdVar> vars, FdRel rel, FdValue rhs,
                     std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::Linear;
    c.coefs = std::move(coefs);
    c.vars = std::move(vars);
    c.rel = rel;
    c.rhs = rhs;
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

void FdModel::linear_reif(std::vector<FdValue> coefs, std::vector<FdVar> vars, FdRel rel,
                          FdValue rhs, FdVar b, bool implied, std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::LinearReif;
    c.coefs = std::move(coefs);
    c.vars = std::move(vars);
    c.rel = rel;
    c.rhs = rhs;
    // b goes to `target` and not to `vars`, so that coefs[i] still belongs to vars[i].
    c.target = b;
    c.implied = implied;
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

void FdModel::all_different(std::vector<FdVar> vars, std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::AllDifferent;
    c.vars = std::move(vars);
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

void FdModel::count(std::vector<FdVar> vars, std::vector<FdValue> values, FdRel rel, FdValue bound,
                    std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::Count;
    c.vars = std::move(vars);
    // The values act as a set: listing one twice must not change the count. `vars` is left alone,
    // as a variable that appears twice counts twice.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    c.values = std::move(values);
    c.rel = rel;
    c.rhs = bound;
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

void FdModel::count_var(std::vector<FdVar> vars, std::vector<FdValue> values, FdRel rel,
                        FdVar count, std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::CountVar;
    c.vars = std::move(vars);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    c.values = std::move(values);
    c.rel = rel;
    // The bound is a variable here, so `rhs` keeps its default and carries no meaning.
    c.target = count;
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

void FdModel::element(FdVar index, std::vector<FdValue> array, FdValue base, FdVar result,
                      std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::Element;
    c.index = index;
    // Constants go to `table` and `vars` stays empty; element_var puts its array in `vars`
    // instead.
    c.table = std::move(array);
    c.base = base;
    c.target = result;
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

void FdModel::element_var(FdVar index, std::vector<FdVar> array, FdValue base, FdVar result,
                          std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::ElementVar;
    c.index = index;
    c.vars = std::move(array);
    c.base = base;
    c.target = result;
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

void FdModel::element_var2d(FdVar row, FdVar column, std::vector<FdVar> array, FdValue row_base,
                            FdValue column_base, FdValue columns, FdVar result,
                            std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::ElementVar2d;
    c.index = row;
    c.index2 = column;
    c.vars = std::move(array);
    c.base = row_base;
    c.base2 = column_base;
    // The row length turns two indices into one position: with both bases 1 and 3 columns, row 2
    // and column 1 give (2 - 1) * 3 + 1 - 1 = 3, the fourth entry.
    c.columns = columns;
    c.target = result;
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

void FdModel::table(std::vector<FdVar> vars, FdTuples tuples, bool support, std::string origin) {
    // Must happen before the tuples are wrapped below, since the shared set is const from then on.
    std::sort(tuples.begin(), tuples.end());
    tuples.erase(std::unique(tuples.begin(), tuples.end()), tuples.end());
    table(std::move(vars), std::make_shared<const FdTuples>(std::move(tuples)), support,
          std::move(origin));
}

void FdModel::table(std::vector<FdVar> vars, std::shared_ptr<const FdTuples> tuples, bool support,
                    std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::Table;
    c.vars = std::move(vars);
    // Only the pointer is stored, so the order of the tuples is the caller's duty.
    c.tuples = std::move(tuples);
    c.support = support;
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

void FdModel::clause(std::vector<FdVar> pos, std::vector<FdVar> neg, std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::Clause;
    // Taken before `pos` is moved from, as its size is not to be relied on afterwards. With pos
    // {a, b} and neg {c}, npos is 2 and vars is {a, b, c}.
    c.npos = pos.size();
    c.vars = std::move(pos);
    c.vars.insert(c.vars.end(), neg.begin(), neg.end());
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

void FdModel::relation(std::vector<FdVar> scope, std::function<bool(const FdValue*)> holds,
                       std::string origin) {
    FdConstraint c;
    c.kind = FdConstraint::Kind::Relation;
    c.vars = std::move(scope);
    // The predicate is called after this method returns, so whatever it captures by reference must
    // live as long as the model's constraints are used.
    c.holds = std::move(holds);
    c.origin = std::move(origin);
    constraints_.push_back(std::move(c));
}

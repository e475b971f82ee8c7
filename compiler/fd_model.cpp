// SPDX-License-Identifier: MIT
// The recorder of FdModel (a stand-in until the compiler's own arrives).
#include "compiler/fd_model.h"

#include <algorithm>

FdVar FdModel::add_var(std::string name, std::vector<FdValue> domain, bool output) {
    std::sort(domain.begin(), domain.end());
    domain.erase(std::unique(domain.begin(), domain.end()), domain.end());
    vars_.push_back(FdVariable{std::move(name), std::move(domain), output});
    return static_cast<FdVar>(vars_.size() - 1);
}

FdVar FdModel::constant(FdValue v) {
    for (const auto& c : constants_)
        if (c.first == v) return c.second;
    const FdVar var = add_var("", {v});
    constants_.push_back({v, var});
    return var;
}

namespace {
FdConstraint made(FdConstraint::Kind kind, std::vector<FdVar> vars, std::string origin) {
    FdConstraint c;
    c.kind = kind;
    c.vars = std::move(vars);
    c.origin = std::move(origin);
    return c;
}
} // namespace

void FdModel::linear(std::vector<FdValue> coefs, std::vector<FdVar> vars, FdRel rel, FdValue rhs,
                     std::string origin) {
    FdConstraint c = made(FdConstraint::Kind::Linear, std::move(vars), std::move(origin));
    c.coefs = std::move(coefs);
    c.rel = rel;
    c.rhs = rhs;
    constraints_.push_back(std::move(c));
}
void FdModel::linear_reif(std::vector<FdValue> coefs, std::vector<FdVar> vars, FdRel rel,
                          FdValue rhs, FdVar b, bool implied, std::string origin) {
    FdConstraint c = made(FdConstraint::Kind::LinearReif, std::move(vars), std::move(origin));
    c.coefs = std::move(coefs);
    c.rel = rel;
    c.rhs = rhs;
    c.target = b;
    c.implied = implied;
    constraints_.push_back(std::move(c));
}
void FdModel::all_different(std::vector<FdVar> vars, std::string origin) {
    constraints_.push_back(
        made(FdConstraint::Kind::AllDifferent, std::move(vars), std::move(origin)));
}
void FdModel::count(std::vector<FdVar> vars, std::vector<FdValue> values, FdRel rel, FdValue bound,
                    std::string origin) {
    FdConstraint c = made(FdConstraint::Kind::Count, std::move(vars), std::move(origin));
    c.values = std::move(values);
    c.rel = rel;
    c.rhs = bound;
    constraints_.push_back(std::move(c));
}
void FdModel::count_var(std::vector<FdVar> vars, std::vector<FdValue> values, FdRel rel,
                        FdVar count, std::string origin) {
    FdConstraint c = made(FdConstraint::Kind::CountVar, std::move(vars), std::move(origin));
    c.values = std::move(values);
    c.rel = rel;
    c.target = count;
    constraints_.push_back(std::move(c));
}
void FdModel::element(FdVar index, std::vector<FdValue> array, FdValue base, FdVar result,
                      std::string origin) {
    FdConstraint c = made(FdConstraint::Kind::Element, {}, std::move(origin));
    c.index = index;
    c.table = std::move(array);
    c.base = base;
    c.target = result;
    constraints_.push_back(std::move(c));
}
void FdModel::element_var(FdVar index, std::vector<FdVar> array, FdValue base, FdVar result,
                          std::string origin) {
    FdConstraint c = made(FdConstraint::Kind::ElementVar, std::move(array), std::move(origin));
    c.index = index;
    c.base = base;
    c.target = result;
    constraints_.push_back(std::move(c));
}
void FdModel::table(std::vector<FdVar> vars, std::vector<std::vector<FdValue>> tuples, bool support,
                    std::string origin) {
    FdConstraint c = made(FdConstraint::Kind::Table, std::move(vars), std::move(origin));
    c.tuples = std::move(tuples);
    c.support = support;
    constraints_.push_back(std::move(c));
}
void FdModel::clause(std::vector<FdVar> pos, std::vector<FdVar> neg, std::string origin) {
    FdConstraint c = made(FdConstraint::Kind::Clause, std::move(pos), std::move(origin));
    c.npos = c.vars.size();
    c.vars.insert(c.vars.end(), neg.begin(), neg.end());
    constraints_.push_back(std::move(c));
}
void FdModel::relation(std::vector<FdVar> scope, std::function<bool(const FdValue*)> holds,
                       std::string origin) {
    FdConstraint c = made(FdConstraint::Kind::Relation, std::move(scope), std::move(origin));
    c.holds = std::move(holds);
    constraints_.push_back(std::move(c));
}

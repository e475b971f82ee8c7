// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A finite-domain model as a front end (FlatZinc, XCSP3) reads it: integer and Boolean
// variables over explicit domains and the constraints between them, each carrying where it
// came from so that a refusal can name it. compile() (compiler.h) turns it into the network's
// node kinds: binary matrices or forbidden pairs, at-most and at-least records, and illegal
// compound labels. Nothing is compiled here; the model only records.

using FdValue = long long;
using FdVar = int; // index into FdModel::vars()
using FdTuples = std::vector<std::vector<FdValue>>;

enum class FdRel { Eq, Ne, Lt, Le, Gt, Ge };

struct FdVariable {
    std::string name;            // the model's own name ("x", "q[3]"); empty for introduced ones
    std::vector<FdValue> domain; // sorted, distinct, not empty
    bool output = false;         // printed with a solution
};

// One constraint as recorded. `kind` tells which fields are used; `origin` names it for
// messages ("int_lin_le (model.fzn:12)", "allDifferent (instance.xml: constraint c3)").
struct FdConstraint {
    enum class Kind {
        Linear,       // sum coefs[i]*vars[i] rel rhs
        LinearReif,   // b <-> (sum ... rel rhs); with `implied`, b -> (...)
        AllDifferent, // vars pairwise distinct
        Count,        // |{i : vars[i] in values}| rel rhs (at_most, at_least, among, exactly)
        CountVar,     // |{i : vars[i] in values}| rel var `target`
        Element,      // target = table[index - base] (constant array)
        ElementVar,   // target = vars[index - base] (variable array in `vars`, index in `index`)
        ElementVar2d, // target = vars[(index - base) * columns + index2 - base2], row by row,
                      // with index2 - base2 within 0..columns-1
        Table,        // tuples over vars: allowed (support) or forbidden (!support)
        Clause,       // OR of vars[i] (Booleans) for i < npos, OR NOT vars[i] for the rest
        Relation,     // any relation over a small scope, given as a predicate on values
    };
    Kind kind = Kind::Relation;
    std::string origin;
    std::vector<FdVar> vars;
    std::vector<FdValue> coefs;  // Linear, LinearReif
    std::vector<FdValue> values; // Count, CountVar: the counted values
    std::vector<FdValue> table;  // Element: the constant array
    // Table: sorted and distinct; one set may serve many constraints (a group's table over
    // many scopes is kept once).
    std::shared_ptr<const FdTuples> tuples;
    FdRel rel = FdRel::Eq;
    FdValue rhs = 0;                           // Linear, Count
    FdVar target = -1;                         // LinearReif's b, CountVar's count, Element's result
    FdVar index = -1;                          // Element, ElementVar
    FdValue base = 1;                          // Element, ElementVar: the index of the first entry
    FdVar index2 = -1;                         // ElementVar2d: the column
    FdValue base2 = 1;                         // ElementVar2d: the first column's index
    FdValue columns = 0;                       // ElementVar2d: entries per row
    bool implied = false;                      // LinearReif: half-reified
    bool support = true;                       // Table
    std::size_t npos = 0;                      // Clause
    std::function<bool(const FdValue*)> holds; // Relation: the scope's values in vars order
};

class FdModel {
  public:
    // Variables. A domain is sorted and deduplicated here; an empty one is kept and makes the
    // model unsatisfiable at compile time (reported, not thrown).
    FdVar add_var(std::string name, std::vector<FdValue> domain, bool output = false);
    FdVar add_bool(std::string name, bool output = false) {
        return add_var(std::move(name), {0, 1}, output);
    }
    FdVar constant(FdValue v); // one fixed variable per value, shared

    // Constraints
    void linear(std::vector<FdValue> coefs, std::vector<FdVar> vars, FdRel rel, FdValue rhs,
                std::string origin);
    void linear_reif(std::vector<FdValue> coefs, std::vector<FdVar> vars, FdRel rel, FdValue rhs,
                     FdVar b, bool implied, std::string origin);
    void all_different(std::vector<FdVar> vars, std::string origin);
    void count(std::vector<FdVar> vars, std::vector<FdValue> values, FdRel rel, FdValue bound,
               std::string origin);
    void count_var(std::vector<FdVar> vars, std::vector<FdValue> values, FdRel rel, FdVar count,
                   std::string origin);
    void element(FdVar index, std::vector<FdValue> array, FdValue base, FdVar result,
                 std::string origin);
    void element_var(FdVar index, std::vector<FdVar> array, FdValue base, FdVar result,
                     std::string origin);
    // A row-by-row matrix indexed by two variables (no flat index to compute).
    void element_var2d(FdVar row, FdVar column, std::vector<FdVar> array, FdValue row_base,
                       FdValue column_base, FdValue columns, FdVar result, std::string origin);
    void table(std::vector<FdVar> vars, FdTuples tuples, bool support, std::string origin);
    // Tuples already sorted and distinct, shared with other constraints.
    void table(std::vector<FdVar> vars, std::shared_ptr<const FdTuples> tuples, bool support,
               std::string origin);
    void clause(std::vector<FdVar> pos, std::vector<FdVar> neg, std::string origin);
    void relation(std::vector<FdVar> scope, std::function<bool(const FdValue*)> holds,
                  std::string origin);

    // Objective: none, or a variable to minimise or maximise.
    enum class Goal { Satisfy, Minimize, Maximize };
    void set_goal(Goal goal, FdVar objective) {
        goal_ = goal;
        objective_ = objective;
    }
    Goal goal() const { return goal_; }
    FdVar objective() const { return objective_; }

    const std::vector<FdVariable>& vars() const { return vars_; }
    const std::vector<FdConstraint>& constraints() const { return constraints_; }

  private:
    std::vector<FdVariable> vars_;
    std::vector<FdConstraint> constraints_;
    std::vector<std::pair<FdValue, FdVar>> constants_;
    Goal goal_ = Goal::Satisfy;
    FdVar objective_ = -1;
};

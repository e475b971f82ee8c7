// SPDX-License-Identifier: MIT
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "compiler/fd_eval.h"
#include "compiler/fd_model.h"

// Shrinks a model before it is compiled, keeping every solution: variables that an equality
// `x = y` ties together share one representative and one domain; a constraint left with one
// variable that is not fixed prunes that variable's domain and is then done; linear
// constraints narrow bounds, reified ones fix their Boolean once the inner constraint is
// decided, elements keep the indices and results that fit each other, and all-different
// removes fixed values from the others; a small scope keeps only the values that some
// satisfying tuple uses, and is done when every tuple satisfies it. Runs to a fixpoint, or until
// its work bound is spent (what is left is then compiled as it stands, still exactly).
class Presolve {
  public:
    Presolve(const FdModel& model, const ConstraintMeaning& meaning);

    // false when a domain runs empty: the model has no solution; `reason` names the
    // constraint and the variable. Without `shrink`, only empty domains are looked for.
    bool run(std::string& reason, std::vector<std::string>& notes, bool shrink = true);

    int rep(FdVar v) const { return parent_[static_cast<std::size_t>(v)]; }
    const std::vector<FdValue>& domain(int rep) const { return dom_[std::size_t(rep)]; }
    bool fixed(int rep) const { return dom_[std::size_t(rep)].size() == 1; }
    bool done(std::size_t ci) const { return done_[ci] != 0; }
    // The model's name of a representative ("x"; "an introduced variable" when none).
    std::string name(int rep) const;

  private:
    struct Unsat {
        std::string reason;
    };

    int find(int v);
    void unite(int a, int b, const std::string& origin);
    bool unify_equalities();
    void watch_all();
    void enqueue(std::size_t ci);
    void propagate();
    void propagate_one(std::size_t ci);
    void set_domain(int rep, std::vector<FdValue> values, const std::string& origin);
    void keep_range(int rep, FdWide lo, FdWide hi, const std::string& origin);

    // Kind by kind; each returns true when the constraint now always holds.
    bool supports(std::size_t ci, const std::vector<FdVar>& inv, const std::vector<int>& open);
    bool linear(const std::vector<FdValue>& coefs, const std::vector<FdVar>& vars, FdRel rel,
                FdValue rhs, const std::string& origin);
    int linear_status(const std::vector<FdValue>& coefs, const std::vector<FdVar>& vars, FdRel rel,
                      FdValue rhs);
    bool linear_reif(const FdConstraint& c);
    bool element(const FdConstraint& c);
    bool all_different(const FdConstraint& c);

    const FdModel& model_;
    const ConstraintMeaning& meaning_;
    std::vector<int> parent_;
    std::vector<std::vector<FdValue>> dom_; // at representatives
    std::vector<char> done_;
    std::vector<std::vector<int>> watch_; // representative -> constraints not done
    std::deque<std::size_t> queue_;
    std::vector<char> queued_;
    std::vector<unsigned> stamp_;       // scratch marks per variable
    std::vector<std::size_t> position_; // with stamp_: where a variable stands in a list
    unsigned stamp_now_ = 0;
    double work_ = 0;
    bool out_of_work_ = false;
    std::size_t unified_ = 0;
};

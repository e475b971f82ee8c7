#pragma once
#include <cstddef>
#include <vector>

#include "engine/csp_problem.h"

// A problem's records looked up by variable, for the searches that run before or beside the
// network (pruning, the greedy start, the complete search).
class ProblemIndex {
  public:
    explicit ProblemIndex(const CspProblem& problem);

    const CspProblem& problem() const { return p_; }
    unsigned variables() const { return static_cast<unsigned>(p_.domains.size()); }
    unsigned domain(unsigned var) const { return p_.domains[var]; }
    // The records of each kind that var is in, by their index in the problem.
    const std::vector<unsigned>& matrices(unsigned var) const { return matrices_[var]; }
    const std::vector<unsigned>& pairs(unsigned var) const { return pairs_[var]; }
    const std::vector<unsigned>& illegal(unsigned var) const { return illegal_[var]; }
    const std::vector<unsigned>& at_most(unsigned var) const { return at_most_[var]; }
    const std::vector<unsigned>& at_least(unsigned var) const { return at_least_[var]; }
    // Constraint records var is in (each counted once per record).
    unsigned degree(unsigned var) const { return degree_[var]; }

    // A matrix allows value a of its first variable beside value b of its second (a matrix
    // shorter than its domains allows what it leaves out).
    bool allowed(const CspProblem::Matrix& m, unsigned a, unsigned b) const {
        const std::size_t at = std::size_t(a) * p_.domains[m.second] + b;
        return at >= m.allowed.size() || m.allowed[at];
    }
    // val is one of a cardinality record's values.
    bool counted(const std::vector<unsigned>& sorted_vals, unsigned val) const;
    const std::vector<unsigned>& most_vals(unsigned record) const { return most_vals_[record]; }
    const std::vector<unsigned>& least_vals(unsigned record) const { return least_vals_[record]; }

  private:
    const CspProblem& p_;
    std::vector<std::vector<unsigned>> matrices_, pairs_, illegal_, at_most_, at_least_;
    std::vector<std::vector<unsigned>> most_vals_, least_vals_; // each record's values, sorted
    std::vector<unsigned> degree_;
};

// Which labels are still possible, per variable: a flag per label and a count per variable.
class LabelSet {
  public:
    LabelSet() = default;
    explicit LabelSet(const std::vector<unsigned>& domains);

    bool empty() const { return base_.empty(); }
    bool has(unsigned var, unsigned val) const { return on_[base_[var] + val] != 0; }
    unsigned size(unsigned var) const { return size_[var]; }
    // False when the label was gone already.
    bool remove(unsigned var, unsigned val) {
        char& f = on_[base_[var] + val];
        if (!f) return false;
        f = 0;
        --size_[var];
        return true;
    }
    // Labels removed in all.
    std::size_t removed() const;
    // The flag per label, variable after variable, 1 where a label is gone.
    std::vector<unsigned char> gone_flags() const;
    const std::vector<std::size_t>& base() const { return base_; }

  private:
    std::vector<std::size_t> base_; // first label of each variable
    std::vector<char> on_;
    std::vector<unsigned> size_;
};

// SPDX-License-Identifier: MIT
#include "tools/fzn_vorix_proof.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned UNSET = ~0u;

// Chronological backtracking in the order of the variables. A record is checked when its last
// variable is set; the counts of the cardinality records are kept as variables come and go.
class Backtracking {
  public:
    explicit Backtracking(const CspProblem& p) : p_(p), value_(p.domains.size(), UNSET) {
        const std::size_t n = p.domains.size();
        matrices_.resize(n);
        pairs_.resize(n);
        illegal_.resize(n);
        at_most_.resize(n);
        at_least_.resize(n);
        for (std::size_t i = 0; i < p.matrices.size(); ++i) {
            matrices_[p.matrices[i].first].push_back(i);
            matrices_[p.matrices[i].second].push_back(i);
        }
        for (std::size_t i = 0; i < p.pairs.size(); ++i) {
            pairs_[p.pairs[i].first.var].push_back(i);
            pairs_[p.pairs[i].second.var].push_back(i);
        }
        for (std::size_t i = 0; i < p.illegal.size(); ++i)
            for (const CspLabel& l : p.illegal[i])
                illegal_[l.var].push_back(i);
        for (std::size_t i = 0; i < p.at_most.size(); ++i)
            for (unsigned v : p.at_most[i].vars)
                at_most_[v].push_back(i);
        for (std::size_t i = 0; i < p.at_least.size(); ++i)
            for (unsigned v : p.at_least[i].vars)
                at_least_[v].push_back(i);
        most_in_.assign(p.at_most.size(), 0);
        least_in_.assign(p.at_least.size(), 0);
        least_set_.assign(p.at_least.size(), 0);
        most_vals_.resize(p.at_most.size());
        least_vals_.resize(p.at_least.size());
        for (std::size_t i = 0; i < p.at_most.size(); ++i)
            sorted(p.at_most[i].vals, most_vals_[i]);
        for (std::size_t i = 0; i < p.at_least.size(); ++i)
            sorted(p.at_least[i].vals, least_vals_[i]);
    }

    ProofOutcome run(unsigned long long budget) {
        budget_ = budget;
        const std::size_t n = p_.domains.size();
        std::size_t depth = 0;
        unsigned next = 0; // the value to try at `depth`
        for (;;) {
            if (depth == n) return ProofOutcome::HasSolution;
            if (next < p_.domains[depth]) {
                if (spent_ >= budget_) return ProofOutcome::Undecided;
                if (assign(static_cast<unsigned>(depth), next)) {
                    ++depth;
                    next = 0;
                } else {
                    ++next;
                }
                continue;
            }
            if (depth == 0) return ProofOutcome::NoSolution;
            --depth;
            next = value_[depth] + 1;
            unassign(static_cast<unsigned>(depth));
        }
    }

  private:
    static void sorted(const std::vector<unsigned>& vals, std::vector<unsigned>& out) {
        out = vals;
        std::sort(out.begin(), out.end());
    }
    static bool in(const std::vector<unsigned>& vals, unsigned a) {
        return std::binary_search(vals.begin(), vals.end(), a);
    }
    bool set(unsigned var, unsigned val) const { return value_[var] == val; }

    // Sets var to val and keeps it when no record is broken.
    bool assign(unsigned var, unsigned val) {
        value_[var] = val;
        // each record looked at is one unit of the budget
        spent_ += 1 + matrices_[var].size() + pairs_[var].size() + illegal_[var].size() +
                  2 * (at_most_[var].size() + at_least_[var].size());
        for (std::size_t i : at_most_[var])
            if (in(most_vals_[i], val)) ++most_in_[i];
        for (std::size_t i : at_least_[var]) {
            ++least_set_[i];
            if (in(least_vals_[i], val)) ++least_in_[i];
        }
        if (consistent(var)) return true;
        unassign(var);
        return false;
    }

    void unassign(unsigned var) {
        const unsigned val = value_[var];
        for (std::size_t i : at_most_[var])
            if (in(most_vals_[i], val)) --most_in_[i];
        for (std::size_t i : at_least_[var]) {
            --least_set_[i];
            if (in(least_vals_[i], val)) --least_in_[i];
        }
        value_[var] = UNSET;
    }

    bool consistent(unsigned var) const {
        for (std::size_t i : matrices_[var]) {
            const CspProblem::Matrix& m = p_.matrices[i];
            if (value_[m.first] == UNSET || value_[m.second] == UNSET) continue;
            const std::size_t at =
                std::size_t(value_[m.first]) * p_.domains[m.second] + value_[m.second];
            if (at < m.allowed.size() && !m.allowed[at]) return false;
        }
        for (std::size_t i : pairs_[var]) {
            const auto& pair = p_.pairs[i];
            if (set(pair.first.var, pair.first.val) && set(pair.second.var, pair.second.val))
                return false;
        }
        for (std::size_t i : illegal_[var]) {
            const auto& labels = p_.illegal[i];
            if (std::all_of(labels.begin(), labels.end(),
                            [&](const CspLabel& l) { return set(l.var, l.val); }))
                return false;
        }
        for (std::size_t i : at_most_[var])
            if (most_in_[i] > p_.at_most[i].bound) return false;
        for (std::size_t i : at_least_[var]) {
            const unsigned unset =
                static_cast<unsigned>(p_.at_least[i].vars.size()) - least_set_[i];
            if (least_in_[i] + unset < p_.at_least[i].bound) return false;
        }
        return true;
    }

    const CspProblem& p_;
    unsigned long long budget_ = 0, spent_ = 0;
    std::vector<unsigned> value_; // per variable, or UNSET
    // per variable: the records it is in
    std::vector<std::vector<std::size_t>> matrices_, pairs_, illegal_, at_most_, at_least_;
    std::vector<std::vector<unsigned>> most_vals_, least_vals_; // each record's values, sorted
    std::vector<unsigned> most_in_;   // per at-most record: variables set to one of its values
    std::vector<unsigned> least_in_;  // per at-least record: the same
    std::vector<unsigned> least_set_; // per at-least record: variables set
};

} // namespace

ProofOutcome search_for_solution(const CspProblem& problem, unsigned long long max_work) {
    // A record whose variables are all unset can already be impossible (an at-least record
    // over fewer variables than its bound): checked once, before any variable is set.
    for (const CspProblem::Cardinality& c : problem.at_least)
        if (c.vars.size() < c.bound) return ProofOutcome::NoSolution;
    Backtracking search(problem);
    return search.run(max_work);
}

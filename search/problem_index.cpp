/*
 * Lists, for each variable, the numbers of the records it occurs in, so a search reaches the
 * records around a variable without scanning the problem. ProblemIndex holds a reference, so the
 * problem must outlive it and keep its records unchanged. LabelSet puts the flags of all variables
 * in one array, found through a base per variable, and its counts stay right only if labels go
 * through remove().
 */
#include "search/problem_index.h"

#include <algorithm>

ProblemIndex::ProblemIndex(const CspProblem& p) : p_(p) {
    const std::size_t n = p.domains.size();
    matrices_.resize(n);
    pairs_.resize(n);
    illegal_.resize(n);
    at_most_.resize(n);
    at_least_.resize(n);
    degree_.assign(n, 0);
    // A record is listed once per variable, however often the variable occurs in it.
    auto list = [this](std::vector<std::vector<unsigned>>& of, unsigned var, unsigned record) {
        // Checking the last entry is enough because each kind is listed in rising record order: if
        // record 4 names a variable twice, the second call finds 4 at the back.
        if (of[var].empty() || of[var].back() != record) {
            of[var].push_back(record);
            ++degree_[var];
        }
    };
    for (unsigned i = 0; i < p.matrices.size(); ++i) {
        list(matrices_, p.matrices[i].first, i);
        list(matrices_, p.matrices[i].second, i);
    }
    for (unsigned i = 0; i < p.pairs.size(); ++i) {
        list(pairs_, p.pairs[i].first.var, i);
        list(pairs_, p.pairs[i].second.var, i);
    }
    for (unsigned i = 0; i < p.illegal.size(); ++i)
        for (const CspLabel& l : p.illegal[i])
            list(illegal_, l.var, i);
    most_vals_.resize(p.at_most.size());
    for (unsigned i = 0; i < p.at_most.size(); ++i) {
        for (unsigned v : p.at_most[i].vars)
            list(at_most_, v, i);
        most_vals_[i] = p.at_most[i].vals;
        std::sort(most_vals_[i].begin(), most_vals_[i].end());
    }
    least_vals_.resize(p.at_least.size());
    for (unsigned i = 0; i < p.at_least.size(); ++i) {
        for (unsigned v : p.at_least[i].vars)
            list(at_least_, v, i);
        least_vals_[i] = p.at_least[i].vals;
        std::sort(least_vals_[i].begin(), least_vals_[i].end());
    }
}

bool ProblemIndex::counted(const std::vector<unsigned>& sorted_vals, unsigned val) const {
    return std::binary_search(sorted_vals.begin(), sorted_vals.end(), val);
}

LabelSet::LabelSet(const std::vector<unsigned>& domains) : size_(domains) {
    base_.resize(domains.size());
    std::size_t total = 0;
    for (std::size_t v = 0; v < domains.size(); ++v) {
        // Domains 3, 2 and 4 give bases 0, 3 and 5, so label 1 of variable 2 is flag 6.
        base_[v] = total;
        total += domains[v];
    }
    on_.assign(total, 1);
}

std::size_t LabelSet::removed() const {
    return static_cast<std::size_t>(std::count(on_.begin(), on_.end(), 0));
}

std::vector<unsigned char> LabelSet::gone_flags() const {
    std::vector<unsigned char> gone(on_.size());
    for (std::size_t i = 0; i < on_.size(); ++i)
        gone[i] = on_[i] ? 0 : 1;
    return gone;
}

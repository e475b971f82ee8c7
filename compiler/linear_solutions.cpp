// SPDX-License-Identifier: MIT
#include "compiler/linear_solutions.h"

#include <algorithm>
#include <utility>

namespace {

class SolutionSearch {
  public:
    SolutionSearch(const std::vector<SumInput>& inputs, FdWide total, double max_solutions,
                   double max_steps, LinearSolutions& out)
        : total_(total), max_solutions_(max_solutions), max_steps_(max_steps), out_(out) {
        const std::size_t n = inputs.size();
        // The widest input is solved for; the others are enumerated largest span first, so
        // that the bounds of the rest prune early.
        std::size_t widest = 0;
        for (std::size_t i = 1; i < n; ++i)
            if (inputs[i].values.size() > inputs[widest].values.size()) widest = i;
        std::vector<FdWide> span(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto [lo, hi] = std::minmax_element(inputs[i].term.begin(), inputs[i].term.end());
            span[i] = *hi - *lo;
            if (i != widest) order_.push_back(i);
        }
        std::stable_sort(order_.begin(), order_.end(),
                         [&](std::size_t a, std::size_t b) { return span[a] > span[b]; });
        order_.push_back(widest);
        rest_min_.assign(n + 1, 0);
        rest_max_.assign(n + 1, 0);
        for (std::size_t k = n; k-- > 0;) {
            const std::vector<FdWide>& t = inputs[order_[k]].term;
            rest_min_[k] = rest_min_[k + 1] + *std::min_element(t.begin(), t.end());
            rest_max_[k] = rest_max_[k + 1] + *std::max_element(t.begin(), t.end());
        }
        // Each input's values by their term: a level visits only the terms that the bounds
        // of the rest leave (the last input's one term is found by search).
        by_term_.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const SumInput& in = inputs[order_[k]];
            for (std::size_t j = 0; j < in.term.size(); ++j)
                by_term_[k].push_back({in.term[j], j});
            std::sort(by_term_[k].begin(), by_term_[k].end());
        }
        chosen_.assign(n, 0);
        out_ = LinearSolutions();
        out_.width = n;
    }

    bool run() { return visit(0, 0); }

  private:
    // false when a limit is passed
    bool visit(std::size_t k, FdWide sum) {
        if (++steps_ > max_steps_) return false;
        // The terms of input k that the rest can still complete to the total.
        const FdWide lo = total_ - sum - rest_max_[k + 1], hi = total_ - sum - rest_min_[k + 1];
        const std::vector<std::pair<FdWide, std::size_t>>& terms = by_term_[k];
        auto it = std::lower_bound(terms.begin(), terms.end(), std::make_pair(lo, std::size_t(0)));
        const bool last = k + 1 == order_.size();
        for (; it != terms.end() && it->first <= hi; ++it) {
            chosen_[order_[k]] = static_cast<std::uint32_t>(it->second);
            if (last) {
                if (static_cast<double>(out_.count() + 1) > max_solutions_) return false;
                out_.flat.insert(out_.flat.end(), chosen_.begin(), chosen_.end());
            } else if (!visit(k + 1, sum + it->first)) {
                return false;
            }
        }
        return true;
    }

    FdWide total_;
    double max_solutions_, max_steps_;
    LinearSolutions& out_;
    std::vector<std::size_t> order_;
    std::vector<FdWide> rest_min_, rest_max_;
    std::vector<std::vector<std::pair<FdWide, std::size_t>>> by_term_;
    std::vector<std::uint32_t> chosen_;
    double steps_ = 0;
};

} // namespace

bool enumerate_linear_solutions(const std::vector<SumInput>& inputs, FdWide total,
                                double max_solutions, double max_steps, LinearSolutions& out) {
    if (inputs.empty()) return false;
    SolutionSearch search(inputs, total, max_solutions, max_steps, out);
    return search.run();
}

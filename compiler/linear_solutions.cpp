// SPDX-License-Identifier: MIT
#include "compiler/linear_solutions.h"

#include <algorithm>
#include <utility>

namespace {

class SolutionSearch {
  public:
    SolutionSearch(const std::vector<SumInput>& inputs, FdWide total, double max_solutions,
                   double max_steps, LinearSolutions& out)
        : inputs_(inputs), total_(total), max_solutions_(max_solutions), max_steps_(max_steps),
          out_(out) {
        const std::size_t n = inputs.size();
        // The widest input is solved for; the others are enumerated in their order.
        std::size_t widest = 0;
        for (std::size_t i = 1; i < n; ++i)
            if (inputs[i].values.size() > inputs[widest].values.size()) widest = i;
        for (std::size_t i = 0; i < n; ++i)
            if (i != widest) order_.push_back(i);
        order_.push_back(widest);
        rest_min_.assign(n + 1, 0);
        rest_max_.assign(n + 1, 0);
        for (std::size_t k = n; k-- > 0;) {
            const std::vector<FdWide>& t = inputs[order_[k]].term;
            rest_min_[k] = rest_min_[k + 1] + *std::min_element(t.begin(), t.end());
            rest_max_[k] = rest_max_[k + 1] + *std::max_element(t.begin(), t.end());
        }
        const SumInput& last = inputs[widest];
        for (std::size_t j = 0; j < last.term.size(); ++j)
            last_by_term_.push_back({last.term[j], j});
        std::sort(last_by_term_.begin(), last_by_term_.end());
        chosen_.assign(n, 0);
        out_ = LinearSolutions();
        out_.width = n;
    }

    bool run() { return visit(0, 0); }

  private:
    // false when a limit is passed
    bool visit(std::size_t k, FdWide sum) {
        if (++steps_ > max_steps_) return false;
        if (sum + rest_min_[k] > total_ || sum + rest_max_[k] < total_) return true;
        const std::size_t n = order_.size();
        if (k + 1 == n) {
            const FdWide need = total_ - sum;
            const auto it = std::lower_bound(last_by_term_.begin(), last_by_term_.end(),
                                             std::make_pair(need, std::size_t(0)));
            if (it == last_by_term_.end() || it->first != need) return true;
            chosen_[order_[k]] = static_cast<std::uint32_t>(it->second);
            if (static_cast<double>(out_.count() + 1) > max_solutions_) return false;
            out_.flat.insert(out_.flat.end(), chosen_.begin(), chosen_.end());
            return true;
        }
        const SumInput& in = inputs_[order_[k]];
        for (std::size_t j = 0; j < in.term.size(); ++j) {
            chosen_[order_[k]] = static_cast<std::uint32_t>(j);
            if (!visit(k + 1, sum + in.term[j])) return false;
        }
        return true;
    }

    const std::vector<SumInput>& inputs_;
    FdWide total_;
    double max_solutions_, max_steps_;
    LinearSolutions& out_;
    std::vector<std::size_t> order_;
    std::vector<FdWide> rest_min_, rest_max_;
    std::vector<std::pair<FdWide, std::size_t>> last_by_term_;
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

#include "search/greedy_start.h"

#include <set>
#include <tuple>

namespace {

constexpr unsigned UNSET = ~0u;

class Greedy {
  public:
    Greedy(const ProblemIndex& index, const LabelSet& possible, Rand48& random, GreedyLabel rule)
        : x_(index), p_(index.problem()), possible_(possible), random_(random), rule_(rule),
          value_(index.variables(), UNSET), free_(index.variables()), draw_(index.variables()),
          most_in_(p_.at_most.size(), 0), least_in_(p_.at_least.size(), 0),
          least_open_(p_.at_least.size()), full_(p_.at_most.size() + p_.at_least.size(), 0),
          illegal_on_(p_.illegal.size(), 0) {
        const unsigned n = index.variables();
        base_.resize(n);
        std::size_t total = 0;
        for (unsigned v = 0; v < n; ++v) {
            base_[v] = total;
            total += index.domain(v);
        }
        forbidders_.assign(total, 0);
        for (std::size_t i = 0; i < p_.at_least.size(); ++i)
            least_open_[i] = static_cast<unsigned>(p_.at_least[i].vars.size());
        for (unsigned v = 0; v < n; ++v) {
            free_[v] = possible_.empty() ? index.domain(v) : possible_.size(v);
            draw_[v] = static_cast<unsigned>(random_.next());
            queue_.insert(key(v));
        }
    }

    std::vector<unsigned> run() {
        // what the records forbid before any label is on
        for (const auto& tuple : p_.illegal)
            if (tuple.size() == 1) forbid(tuple[0].var, tuple[0].val);
        for (std::size_t i = 0; i < p_.at_most.size(); ++i)
            if (p_.at_most[i].bound == 0) forbid_counted(i);
        for (std::size_t i = 0; i < p_.at_least.size(); ++i)
            if (least_open_[i] <= p_.at_least[i].bound) forbid_uncounted(i);
        while (!queue_.empty()) {
            const unsigned v = std::get<3>(*queue_.begin());
            queue_.erase(queue_.begin());
            switch_on(v, best_label(v));
        }
        return value_;
    }

  private:
    using Key = std::tuple<unsigned, unsigned, unsigned, unsigned>; // free, -degree, draw, var
    Key key(unsigned v) const { return Key(free_[v], ~x_.degree(v), draw_[v], v); }

    bool may(unsigned v, unsigned a) const { return possible_.empty() || possible_.has(v, a); }

    // The label the fewest records forbid (the highest input), ties by a draw.
    unsigned best_label(unsigned v) {
        unsigned best = UNSET, ties = 0;
        for (unsigned a = 0; a < x_.domain(v); ++a) {
            if (!may(v, a)) continue;
            const unsigned f = forbidders_[base_[v] + a];
            if (best == UNSET || f < best) {
                best = f;
                ties = 1;
            } else if (f == best) {
                ++ties;
            }
        }
        unsigned r = rule_ == GreedyLabel::Lowest ? 0 : random_.below(ties);
        for (unsigned a = 0; a < x_.domain(v); ++a)
            if (may(v, a) && forbidders_[base_[v] + a] == best && r-- == 0) return a;
        return 0; // not reached: every variable keeps a possible label
    }

    void forbid(unsigned v, unsigned a) {
        if (value_[v] != UNSET) return;
        if (forbidders_[base_[v] + a]++ != 0 || !may(v, a)) return;
        queue_.erase(key(v));
        --free_[v];
        queue_.insert(key(v));
    }

    // An at-most record is full: its values are forbidden to every variable left (once).
    void forbid_counted(std::size_t i) {
        if (full_[i]) return;
        full_[i] = 1;
        for (unsigned u : p_.at_most[i].vars)
            for (unsigned b : p_.at_most[i].vals)
                if (b < x_.domain(u)) forbid(u, b);
    }
    // An at-least record needs every variable left: the other values are forbidden (once).
    void forbid_uncounted(std::size_t i) {
        char& needs_all = full_[p_.at_most.size() + i];
        if (needs_all) return;
        needs_all = 1;
        for (unsigned u : p_.at_least[i].vars)
            for (unsigned b = 0; b < x_.domain(u); ++b)
                if (!x_.counted(x_.least_vals(i), b)) forbid(u, b);
    }

    void switch_on(unsigned v, unsigned a) {
        value_[v] = a;
        for (unsigned i : x_.matrices(v)) {
            const CspProblem::Matrix& m = p_.matrices[i];
            if (m.first == v && m.second != v) {
                for (unsigned b = 0; b < x_.domain(m.second); ++b)
                    if (!x_.allowed(m, a, b)) forbid(m.second, b);
            } else if (m.second == v && m.first != v) {
                for (unsigned b = 0; b < x_.domain(m.first); ++b)
                    if (!x_.allowed(m, b, a)) forbid(m.first, b);
            }
        }
        for (unsigned i : x_.pairs(v)) {
            const auto& pair = p_.pairs[i];
            if (pair.first.var == v && pair.first.val == a)
                forbid(pair.second.var, pair.second.val);
            if (pair.second.var == v && pair.second.val == a)
                forbid(pair.first.var, pair.first.val);
        }
        for (unsigned i : x_.illegal(v)) {
            const auto& tuple = p_.illegal[i];
            for (const CspLabel& l : tuple)
                if (l.var == v && l.val == a) ++illegal_on_[i];
            if (illegal_on_[i] + 1 != tuple.size()) continue;
            for (const CspLabel& l : tuple)
                if (value_[l.var] == UNSET) forbid(l.var, l.val);
        }
        for (unsigned i : x_.at_most(v)) {
            const CspProblem::Cardinality& c = p_.at_most[i];
            const bool in = x_.counted(x_.most_vals(i), a);
            for (unsigned u : c.vars)
                if (u == v && in) ++most_in_[i];
            if (most_in_[i] >= c.bound) forbid_counted(i);
        }
        for (unsigned i : x_.at_least(v)) {
            const CspProblem::Cardinality& c = p_.at_least[i];
            const bool in = x_.counted(x_.least_vals(i), a);
            for (unsigned u : c.vars)
                if (u == v) {
                    --least_open_[i];
                    if (in) ++least_in_[i];
                }
            if (least_in_[i] < c.bound && least_in_[i] + least_open_[i] <= c.bound)
                forbid_uncounted(i);
        }
    }

    const ProblemIndex& x_;
    const CspProblem& p_;
    const LabelSet& possible_;
    Rand48& random_;
    const GreedyLabel rule_;
    std::vector<unsigned> value_;      // the label on, per variable, or UNSET
    std::vector<unsigned> free_;       // labels neither forbidden nor pruned, per variable
    std::vector<unsigned> draw_;       // the drawn place among equals, per variable
    std::vector<std::size_t> base_;    // first label of each variable
    std::vector<unsigned> forbidders_; // per label: records (and labels on) that forbid it
    std::vector<unsigned> most_in_;    // per at-most record: occurrences on one of its values
    std::vector<unsigned> least_in_;   // per at-least record: the same
    std::vector<unsigned> least_open_; // per at-least record: occurrences not yet settled
    std::vector<char> full_;           // per cardinality record: its forbidding is done
    std::vector<unsigned> illegal_on_; // per illegal tuple: labels on
    std::set<Key> queue_;              // the clusters not yet settled, the next first
};

} // namespace

std::vector<unsigned> greedy_start(const ProblemIndex& index, const LabelSet& possible,
                                   Rand48& random, GreedyLabel rule) {
    Greedy greedy(index, possible, random, rule);
    return greedy.run();
}

#include "search/complete_search.h"

#include <cstdint>
#include <utility>

#include "engine/rand48.h"
#include "search/folded_pairs.h"
#include "search/matrix_masks.h"
#include "search/value_symmetry.h"

namespace {

constexpr unsigned UNSET = ~0u;

// The Luby sequence 1 1 2 1 1 2 4 1 1 2 ..., from i = 1.
unsigned long luby(unsigned long i) {
    for (;;) {
        unsigned long k = 1;
        while ((1ul << k) - 1 < i)
            ++k;
        if ((1ul << k) - 1 == i) return 1ul << (k - 1);
        i -= (1ul << (k - 1)) - 1;
    }
}

} // namespace

// The search tree: the labels left per variable, a trail of the labels removed so that a
// choice is undone by popping it, and the weights of the records.
class CompleteSearch::Tree {
  public:
    enum class Walk { Solution, Exhausted, Restart, Stopped };

    // `symmetric`: the values are interchangeable, and each choice tries the values in use
    // and one unused value only.
    Tree(const ProblemIndex& index, const LabelSet& possible, CompleteSettings& settings,
         CompleteStats& stats, bool symmetric)
        : x_(index), p_(index.problem()), settings_(settings), stats_(stats), masks_(index),
          symmetric_(symmetric), value_(index.variables(), UNSET), size_(index.variables()),
          wdeg_(index.variables()), draw_(index.variables()) {
        random_.seed(settings.seed);
        const unsigned n = index.variables();
        base_.resize(n);
        std::size_t total = 0;
        for (unsigned v = 0; v < n; ++v) {
            base_[v] = total;
            total += index.domain(v);
            size_[v] = index.domain(v);
            wdeg_[v] = index.degree(v) + 1;
        }
        on_.assign(total, 1);
        queued_.assign(n, 0);
        for (unsigned v = 0; v < n; ++v)
            for (unsigned a = 0; a < index.domain(v); ++a)
                if (!possible.empty() && !possible.has(v, a)) {
                    on_[base_[v] + a] = 0;
                    --size_[v];
                }
        if (masks_.usable()) {
            mask_.assign(n, 0);
            for (unsigned v = 0; v < n; ++v)
                for (unsigned a = 0; a < index.domain(v); ++a)
                    if (on_[base_[v] + a]) mask_[v] |= bit(a);
        }
        if (symmetric_) used_.assign(n ? index.domain(0) : 0, 0);
        weight_[0].assign(p_.matrices.size(), 1);
        weight_[1].assign(p_.pairs.size(), 1);
        weight_[2].assign(p_.illegal.size(), 1);
        weight_[3].assign(p_.at_most.size(), 1);
        weight_[4].assign(p_.at_least.size(), 1);
    }

    bool root_fails() const {
        for (unsigned v = 0; v < x_.variables(); ++v)
            if (size_[v] == 0) return true;
        for (const CspProblem::Cardinality& c : p_.at_least)
            if (c.vars.size() < c.bound) return true;
        return false;
    }

    // Walks from the root until a solution, the whole tree, `failures` failures (0: no
    // limit) or a stop. After a solution, next() goes on from it.
    Walk walk(unsigned long failures) {
        failure_limit_ = failures ? stats_.failures + failures : 0;
        for (unsigned v = 0; v < x_.variables(); ++v)
            draw_[v] = static_cast<unsigned>(random_.next());
        undo_to(0);
        frames_.clear();
        orders_.clear();
        return descend();
    }
    // After a solution: the walk goes on as if it had failed there.
    Walk next() { return backtrack(); }

    void solution(std::vector<unsigned>& out) const { out = value_; }

  private:
    struct Frame {
        unsigned var;
        unsigned next;     // the place in the value order to try next
        std::size_t trail; // trail length before the frame's choice
        std::size_t order; // where its values are in orders_, or NO_ORDER: ascending
    };
    static constexpr std::size_t NO_ORDER = ~std::size_t(0);

    // A frame for var; with masks (and values that are not interchangeable), its values in
    // the order of fewest labels they take from unassigned neighbours, ties by value.
    void push_frame(unsigned v) {
        std::size_t order = NO_ORDER;
        if (!mask_.empty() && settings_.value_order) {
            order = orders_.size();
            const unsigned d = x_.domain(v);
            cost_.assign(d, 0);
            for (unsigned i : x_.matrices(v)) {
                const CspProblem::Matrix& m = p_.matrices[i];
                const bool first = m.first == v;
                const unsigned z = first ? m.second : m.first;
                if (z == v || value_[z] != UNSET) continue;
                for (std::uint64_t left = mask_[v]; left; left &= left - 1) {
                    const unsigned a = static_cast<unsigned>(__builtin_ctzll(left));
                    const std::uint64_t allowed =
                        first ? masks_.of_first(i, a) : masks_.of_second(i, a);
                    cost_[a] += static_cast<unsigned>(__builtin_popcountll(mask_[z] & ~allowed));
                }
            }
            for (unsigned a = 0; a < d; ++a)
                orders_.push_back(a);
            std::stable_sort(orders_.begin() + static_cast<std::ptrdiff_t>(order), orders_.end(),
                             [this](unsigned a, unsigned b) { return cost_[a] < cost_[b]; });
        }
        frames_.push_back(Frame{v, 0, trail_.size(), order});
    }
    void pop_frame() {
        if (frames_.back().order != NO_ORDER) orders_.resize(frames_.back().order);
        frames_.pop_back();
    }
    unsigned value_at(const Frame& f, unsigned k) const {
        return f.order == NO_ORDER ? k : orders_[f.order + k];
    }

    Walk descend() {
        const unsigned v = choose();
        if (v == UNSET) return natives_hold() ? Walk::Solution : Walk::Exhausted;
        push_frame(v);
        return advance();
    }

    // Tries the next values of the top frame; backtracks when none is left.
    Walk advance() {
        for (;;) {
            if (frames_.empty()) return Walk::Exhausted;
            Frame& f = frames_.back();
            undo_to(f.trail);
            const unsigned fresh = symmetric_ ? first_unused() : UNSET;
            unsigned a = UNSET;
            while (a == UNSET && f.next < x_.domain(f.var)) {
                const unsigned c = value_at(f, f.next++);
                if (on_[base_[f.var] + c] && (!symmetric_ || used_[c] || c == fresh)) a = c;
            }
            if (a == UNSET) {
                pop_frame();
                if (!frames_.empty()) undo_to(frames_.back().trail);
                continue;
            }
            if (stopped()) return Walk::Stopped;
            ++stats_.nodes;
            if (assign(f.var, a)) {
                const unsigned v = choose();
                if (v != UNSET) {
                    push_frame(v);
                    continue;
                }
                if (natives_hold()) return Walk::Solution;
            }
            ++stats_.failures;
            if (failure_limit_ && stats_.failures >= failure_limit_) return Walk::Restart;
        }
    }

    Walk backtrack() { return advance(); }

    static std::uint64_t bit(unsigned a) { return std::uint64_t(1) << a; }

    // The lowest value that no assigned variable holds (UNSET: all are used).
    unsigned first_unused() const {
        for (unsigned a = 0; a < used_.size(); ++a)
            if (!used_[a]) return a;
        return UNSET;
    }

    // The measured records (linear, all-different, element, min/max) are not propagated: a full
    // assignment is checked against them, which keeps every answer exact (a proof still covers
    // every assignment).
    bool natives_hold() const {
        for (const CspProblem::Linear& l : p_.linear) {
            long long sum = 0;
            for (const CspProblem::Linear::Term& t : l.terms)
                sum += static_cast<long long>(t.coefficient) * t.values[value_[t.var]];
            if (l.relation == CspProblem::Linear::AtMost && sum > l.bound) return false;
            if (l.relation == CspProblem::Linear::Equal && sum != l.bound) return false;
            if (l.relation == CspProblem::Linear::NotEqual && sum == l.bound) return false;
        }
        for (const std::vector<unsigned>& group : p_.all_different)
            for (std::size_t i = 0; i < group.size(); ++i)
                for (std::size_t j = i + 1; j < group.size(); ++j)
                    if (value_[group[i]] == value_[group[j]]) return false;
        return p_.element_and_min_max_hold(value_);
    }

    bool stopped() {
        if (settings_.max_nodes && stats_.nodes >= settings_.max_nodes) return true;
        if ((stats_.nodes & 255) != 0) return false;
        if (settings_.stop && *settings_.stop) return true;
        return settings_.give_up && settings_.give_up();
    }

    // The unassigned variable of least labels per weighted degree; UNSET when none is left.
    unsigned choose() const {
        unsigned best = UNSET;
        for (unsigned v = 0; v < x_.variables(); ++v) {
            if (value_[v] != UNSET) continue;
            if (best == UNSET) {
                best = v;
                continue;
            }
            const unsigned long long mine = 1ull * size_[v] * wdeg_[best];
            const unsigned long long theirs = 1ull * size_[best] * wdeg_[v];
            if (mine < theirs || (mine == theirs && draw_[v] < draw_[best])) best = v;
        }
        return best;
    }

    void undo_to(std::size_t mark) {
        while (trail_.size() > mark) {
            const std::pair<unsigned, unsigned> l = trail_.back();
            trail_.pop_back();
            if (l.second == UNSET) {
                if (symmetric_) --used_[value_[l.first]];
                value_[l.first] = UNSET;
            } else {
                on_[base_[l.first] + l.second] = 1;
                ++size_[l.first];
                if (!mask_.empty()) mask_[l.first] |= bit(l.second);
            }
        }
    }

    // Removes a label of an unassigned variable; false when it was the last.
    bool remove(unsigned v, unsigned a) {
        char& f = on_[base_[v] + a];
        if (!f) return true;
        f = 0;
        --size_[v];
        if (!mask_.empty()) mask_[v] &= ~bit(a);
        trail_.emplace_back(v, a);
        if (!queued_[v]) {
            queued_[v] = 1;
            changed_.push_back(v);
        }
        return size_[v] > 0;
    }

    // Arc consistency over the matrices from the variables whose labels changed: a label of
    // an unassigned variable that no label of a neighbour allows goes, until nothing changes.
    bool propagate() {
        bool ok = true;
        while (ok && !changed_.empty()) {
            const unsigned y = changed_.back();
            changed_.pop_back();
            queued_[y] = 0;
            for (unsigned i : x_.matrices(y)) {
                const CspProblem::Matrix& m = p_.matrices[i];
                const bool y_first = m.first == y;
                const unsigned z = y_first ? m.second : m.first;
                if (z == y || value_[z] != UNSET) continue;
                // while y keeps more labels than any label of z forbids, z keeps all
                if (!mask_.empty() && size_[y] > (y_first ? masks_.most_forbidden_by_second(i)
                                                          : masks_.most_forbidden_by_first(i)))
                    continue;
                const bool kept =
                    mask_.empty() ? revise(m, z, y, y_first) : revise_masks(i, z, y, y_first);
                if (!kept) {
                    failed_pair(0, i, y, z);
                    ok = false;
                    break;
                }
            }
        }
        for (unsigned v : changed_)
            queued_[v] = 0;
        changed_.clear();
        return ok;
    }

    // The labels of z that no label of y allows go; false when none is left.
    bool revise(const CspProblem::Matrix& m, unsigned z, unsigned y, bool y_first) {
        const std::size_t zb = base_[z], yb = base_[y];
        const unsigned dz = x_.domain(z), dy = x_.domain(y);
        for (unsigned c = 0; c < dz; ++c) {
            if (!on_[zb + c]) continue;
            bool supported = false;
            for (unsigned b = 0; b < dy && !supported; ++b)
                supported = on_[yb + b] && (y_first ? x_.allowed(m, b, c) : x_.allowed(m, c, b));
            if (!supported && !remove(z, c)) return false;
        }
        return true;
    }
    // The same by masks: a label of z is supported when its mask meets y's labels.
    bool revise_masks(unsigned i, unsigned z, unsigned y, bool y_first) {
        const std::uint64_t labels_y = mask_[y];
        for (std::uint64_t left = mask_[z]; left; left &= left - 1) {
            const unsigned c = static_cast<unsigned>(__builtin_ctzll(left));
            const std::uint64_t support = y_first ? masks_.of_second(i, c) : masks_.of_first(i, c);
            if (!(support & labels_y) && !remove(z, c)) return false;
        }
        return true;
    }

    bool on(unsigned v, unsigned a) const { return value_[v] == a; }

    // A record emptied a domain or broke: it weighs more in the variable order from now on.
    bool failed(int kind, unsigned record, const std::vector<unsigned>& vars) {
        ++weight_[kind][record];
        for (unsigned v : vars)
            ++wdeg_[v];
        return false;
    }
    bool failed_pair(int kind, unsigned record, unsigned a, unsigned b) {
        ++weight_[kind][record];
        ++wdeg_[a];
        if (b != a) ++wdeg_[b];
        return false;
    }

    bool assign(unsigned v, unsigned a) {
        const bool ok = forward_check(v, a) && propagate();
        if (!ok) {
            for (unsigned u : changed_)
                queued_[u] = 0;
            changed_.clear();
        }
        return ok;
    }

    bool forward_check(unsigned v, unsigned a) {
        value_[v] = a;
        if (symmetric_) ++used_[a];
        trail_.emplace_back(v, UNSET);
        for (unsigned b = 0; b < x_.domain(v); ++b)
            if (b != a && on_[base_[v] + b]) {
                on_[base_[v] + b] = 0;
                --size_[v];
                trail_.emplace_back(v, b);
            }
        if (!mask_.empty()) mask_[v] = bit(a);
        for (unsigned i : x_.matrices(v)) {
            const CspProblem::Matrix& m = p_.matrices[i];
            const bool first = m.first == v;
            const unsigned other = first ? m.second : m.first;
            if (other == v) {
                if (!x_.allowed(m, a, a)) return failed_pair(0, i, v, v);
                continue;
            }
            if (value_[other] != UNSET) {
                const bool ok =
                    first ? x_.allowed(m, a, value_[other]) : x_.allowed(m, value_[other], a);
                if (!ok) return failed_pair(0, i, v, other);
                continue;
            }
            if (!mask_.empty()) {
                const std::uint64_t allowed =
                    first ? masks_.of_first(i, a) : masks_.of_second(i, a);
                for (std::uint64_t gone = mask_[other] & ~allowed; gone; gone &= gone - 1)
                    if (!remove(other, static_cast<unsigned>(__builtin_ctzll(gone))))
                        return failed_pair(0, i, v, other);
                continue;
            }
            for (unsigned b = 0; b < x_.domain(other); ++b) {
                if (!on_[base_[other] + b]) continue;
                const bool ok = first ? x_.allowed(m, a, b) : x_.allowed(m, b, a);
                if (!ok && !remove(other, b)) return failed_pair(0, i, v, other);
            }
        }
        for (unsigned i : x_.pairs(v)) {
            const auto& pair = p_.pairs[i];
            for (int side = 0; side < 2; ++side) {
                const CspLabel& mine = side ? pair.second : pair.first;
                const CspLabel& theirs = side ? pair.first : pair.second;
                if (mine.var != v || mine.val != a) continue;
                if (value_[theirs.var] == UNSET) {
                    if (!remove(theirs.var, theirs.val)) return failed_pair(1, i, v, theirs.var);
                } else if (on(theirs.var, theirs.val)) {
                    return failed_pair(1, i, v, theirs.var);
                }
            }
        }
        for (unsigned i : x_.illegal(v)) {
            const auto& tuple = p_.illegal[i];
            std::size_t lit = 0;
            const CspLabel* open = nullptr;
            bool dead = false; // a label of the tuple can no longer be on
            for (const CspLabel& l : tuple) {
                if (on(l.var, l.val))
                    ++lit;
                else if (value_[l.var] != UNSET || !on_[base_[l.var] + l.val])
                    dead = true;
                else
                    open = &l;
            }
            if (dead) continue;
            if (lit == tuple.size()) return failed(2, i, vars_of(tuple));
            if (lit + 1 == tuple.size() && open && !remove(open->var, open->val))
                return failed(2, i, vars_of(tuple));
        }
        for (unsigned i : x_.at_most(v))
            if (!at_most(i)) return failed(3, i, p_.at_most[i].vars);
        for (unsigned i : x_.at_least(v))
            if (!at_least(i)) return failed(4, i, p_.at_least[i].vars);
        return true;
    }

    std::vector<unsigned>& vars_of(const std::vector<CspLabel>& tuple) {
        scratch_.clear();
        for (const CspLabel& l : tuple)
            scratch_.push_back(l.var);
        return scratch_;
    }

    bool at_most(unsigned i) {
        const CspProblem::Cardinality& c = p_.at_most[i];
        const std::vector<unsigned>& vals = x_.most_vals(i);
        unsigned in = 0;
        for (unsigned u : c.vars)
            if (value_[u] != UNSET && x_.counted(vals, value_[u])) ++in;
        if (in > c.bound) return false;
        if (in < c.bound) return true;
        for (unsigned u : c.vars) {
            if (value_[u] != UNSET) continue;
            for (unsigned b : vals)
                if (b < x_.domain(u) && !remove(u, b)) return false;
        }
        return true;
    }

    bool may_count(unsigned u, const std::vector<unsigned>& vals) const {
        for (unsigned b : vals)
            if (b < x_.domain(u) && on_[base_[u] + b]) return true;
        return false;
    }

    bool at_least(unsigned i) {
        const CspProblem::Cardinality& c = p_.at_least[i];
        const std::vector<unsigned>& vals = x_.least_vals(i);
        unsigned in = 0, possible = 0;
        for (unsigned u : c.vars) {
            if (value_[u] != UNSET)
                in += x_.counted(vals, value_[u]) ? 1 : 0;
            else
                possible += may_count(u, vals) ? 1 : 0;
        }
        if (in >= c.bound) return true;
        if (in + possible < c.bound) return false;
        if (in + possible > c.bound) return true;
        for (unsigned u : c.vars) {
            if (value_[u] != UNSET || !may_count(u, vals)) continue;
            for (unsigned b = 0; b < x_.domain(u); ++b)
                if (!x_.counted(vals, b) && !remove(u, b)) return false;
        }
        return true;
    }

    const ProblemIndex& x_;
    const CspProblem& p_;
    CompleteSettings& settings_;
    CompleteStats& stats_;
    const MatrixMasks masks_;
    const bool symmetric_;
    std::vector<std::uint64_t> mask_; // per variable: its labels left, when masks_ is usable
    std::vector<unsigned> used_;      // per value: assigned variables that hold it (symmetric_)
    Rand48 random_;
    std::vector<unsigned> value_;                      // per variable, or UNSET
    std::vector<unsigned> size_;                       // labels left per variable
    std::vector<unsigned long long> wdeg_;             // weights of the records of a variable
    std::vector<unsigned> draw_;                       // order among equals, drawn per walk
    std::vector<std::size_t> base_;                    // first label of each variable
    std::vector<char> on_;                             // per label: still possible
    std::vector<std::pair<unsigned, unsigned>> trail_; // labels removed (value UNSET: a choice)
    std::vector<Frame> frames_;
    std::vector<unsigned> orders_;              // the value orders of the frames, one after another
    std::vector<unsigned> cost_;                // per value of the variable being pushed
    std::vector<unsigned long long> weight_[5]; // per record of each kind
    std::vector<unsigned> scratch_;
    std::vector<unsigned> changed_; // variables whose labels changed since the last propagate
    std::vector<char> queued_;      // per variable: in changed_
    unsigned long long failure_limit_ = 0;
};

CompleteSearch::CompleteSearch(const ProblemIndex& index, const LabelSet& possible,
                               CompleteSettings settings)
    : index_(index), folded_(fold_pairs(index.problem())), possible_(possible),
      settings_(std::move(settings)) {
    if (folded_) folded_index_ = std::make_unique<ProblemIndex>(*folded_);
}

CompleteSearch::~CompleteSearch() = default;

CompleteOutcome CompleteSearch::solve() {
    const bool symmetric =
        settings_.break_value_symmetry && values_interchangeable(searched(), possible_);
    Tree tree(searched(), possible_, settings_, stats_, symmetric);
    if (tree.root_fails()) return CompleteOutcome::Unsatisfiable;
    for (unsigned long attempt = 1;; ++attempt) {
        const unsigned long limit =
            settings_.restart_base ? settings_.restart_base * luby(attempt) : 0;
        switch (tree.walk(limit)) {
        case Tree::Walk::Solution:
            tree.solution(solution_);
            return CompleteOutcome::Solved;
        case Tree::Walk::Exhausted:
            return CompleteOutcome::Unsatisfiable;
        case Tree::Walk::Stopped:
            return CompleteOutcome::Undecided;
        case Tree::Walk::Restart:
            ++stats_.restarts;
            break;
        }
    }
}

CompleteOutcome
CompleteSearch::enumerate(const std::function<bool(const std::vector<unsigned>&)>& found) {
    Tree tree(searched(), possible_, settings_, stats_, false); // every solution, symmetric or not
    if (tree.root_fails()) return CompleteOutcome::Unsatisfiable;
    for (Tree::Walk w = tree.walk(0);; w = tree.next()) {
        if (w == Tree::Walk::Exhausted) return CompleteOutcome::Unsatisfiable;
        if (w == Tree::Walk::Stopped) return CompleteOutcome::Undecided;
        tree.solution(solution_);
        if (!found(solution_)) return CompleteOutcome::Solved;
    }
}

// SPDX-License-Identifier: MIT
#include "compiler/partial_sums.h"

#include <algorithm>
#include <climits>

namespace {

// Needs `sorted` in ascending order, which holds for the results of distinct_terms() and for a
// step's sums.
bool has(const std::vector<FdWide>& sorted, FdWide v) {
    return std::binary_search(sorted.begin(), sorted.end(), v);
}

// Turns a partial sum into the left summand of the next step: its values are their own terms.
// While planning, the slot is -1, because the auxiliary variable does not exist yet and counting
// reads terms alone.
SumInput identity_input(int slot, const std::vector<FdWide>& sums) {
    SumInput in;
    in.slot = slot;
    for (FdWide s : sums) {
        // The cast loses nothing because the constructor refuses sums outside 64 bits before they
        // get here.
        in.values.push_back(static_cast<FdValue>(s));
        in.term.push_back(s);
    }
    return in;
}

} // namespace

// Several values may share a term, so {2, 0, 2, 5} becomes {0, 2, 5}. The ascending order lets
// callers search the result with has() and take front() and back() as its bounds.
std::vector<FdWide> PartialSums::distinct_terms(const SumInput& in) {
    std::vector<FdWide> t = in.term;
    std::sort(t.begin(), t.end());
    t.erase(std::unique(t.begin(), t.end()), t.end());
    return t;
}

// Planning computes the sums and counts the nodes without creating a slot. The builder calls made
// here are const checks, so a refusal leaves the builder as it was.
PartialSums::PartialSums(NetworkBuilder& builder, std::vector<SumInput> inputs, SumRange range,
                         bool keep_total, std::string origin)
    : builder_(builder), inputs_(std::move(inputs)), range_(range), keep_total_(keep_total),
      origin_(std::move(origin)) {
    const std::size_t n = inputs_.size();
    // What the inputs after k can still add.
    std::vector<FdWide> rest_min(n + 1, 0), rest_max(n + 1, 0);
    // Suffix sums: entry k covers inputs k to n - 1, and entry n is 0. Terms {0,3}, {1,2}, {0,5}
    // give rest_max = 10, 7, 5, 0. An input without terms would break front() and back().
    for (std::size_t k = n; k-- > 0;) {
        const std::vector<FdWide> t = distinct_terms(inputs_[k]);
        rest_min[k] = rest_min[k + 1] + t.front();
        rest_max[k] = rest_max[k + 1] + t.back();
    }
    std::vector<FdWide> reach = distinct_terms(inputs_[0]);
    // With two inputs and no kept total this is 0: no step is planned and the two inputs meet
    // directly in the final pairs.
    const std::size_t last = keep_total_ ? n - 1 : n - 2; // the last input added into a sum
    for (std::size_t k = 1; k <= last; ++k) {
        const std::vector<FdWide> t = distinct_terms(inputs_[k]);
        // Checked before the double loop runs, and multiplied as doubles so that the product
        // cannot wrap.
        builder_.check_tuples(origin_,
                              static_cast<double>(reach.size()) * static_cast<double>(t.size()));
        // A sum stays if the later inputs' bounds can still bring it into the range. This is
        // necessary, not sufficient: for a total of exactly 6 and later terms {0, 5} the window is
        // 1..6, so 3 stays although it leads to 3 or 8.
        const FdWide lo = range_.lo - rest_max[k + 1], hi = range_.hi - rest_min[k + 1];
        Step step;
        for (FdWide a : reach)
            for (FdWide b : t) {
                const FdWide s = a + b;
                if (s < lo || s > hi) continue;
                // True for the whole total alone, hence with keep_total. An earlier sum equal to
                // the excluded value must stay, since later terms can move it away.
                if (k + 1 == n && !range_.allows(s)) continue;
                step.sums.push_back(s);
            }
        std::sort(step.sums.begin(), step.sums.end());
        step.sums.erase(std::unique(step.sums.begin(), step.sums.end()), step.sums.end());
        if (step.sums.empty()) throw CompileInfeasible{origin_ + " cannot hold within the domains"};
        // Sums are computed in FdWide but become FdValue values of a slot. They are sorted, so
        // checking both ends covers them all.
        if (step.sums.front() < LLONG_MIN || step.sums.back() > LLONG_MAX)
            throw CompileRefusal{origin_ + ": its partial sums pass the range of 64-bit integers"};
        builder_.check_domain(origin_, step.sums.size());
        const SumInput left = k == 1 ? inputs_[0] : identity_input(-1, steps_.back().sums);
        step.nodes = count_step(left, inputs_[k], step.sums);
        builder_.check_tuples(origin_, step.nodes);
        nodes_ += step.nodes;
        // Copied before the step is moved into steps_, which would leave its sums unusable.
        reach = step.sums;
        steps_.push_back(std::move(step));
    }
    // The last input is not added into a sum here. With two inputs steps_ is empty, so the first
    // input itself is the left side.
    if (!keep_total_) {
        const SumInput left = n == 2 ? inputs_[0] : identity_input(-1, steps_.back().sums);
        const double final_nodes = count_final(left, inputs_[n - 1]);
        builder_.check_tuples(origin_, final_nodes);
        nodes_ += final_nodes;
    }
    // Steps that each pass their own check can still exceed the room left when added up.
    builder_.check_room(origin_, nodes_);
}

// Counts what build_step() will write, without labels or slots; the two must change together. For
// l = 1, right terms {0, 2, 2} and sums {1, 3, 4}: reachable = 2, in = 3, so 1 + 0 + (3 x 2 - 3) =
// 4 nodes.
double PartialSums::count_step(const SumInput& left, const SumInput& right,
                               const std::vector<FdWide>& sums) const {
    const std::vector<FdWide> t = distinct_terms(right);
    double nodes = 0;
    for (FdWide l : left.term) {
        double reachable = 0; // values of t that lead into the sums
        for (FdWide x : t)
            reachable += has(sums, l + x);
        double in = 0; // values of the right input whose sum is a value of the sums
        for (FdWide r : right.term)
            in += has(sums, l + r);
        const double width = static_cast<double>(right.term.size());
        nodes += static_cast<double>(sums.size()) - reachable; // (s, s') pairs
        nodes += width - in;                                   // (s, x) pairs
        // Each right value is barred from the reachable sums other than its own; `in` takes out
        // the cases where its own sum is among them.
        nodes += width * reachable - in;                       // (s, x, s') triples
    }
    return nodes;
}

// The right input's values by their term, so that the terms a left value forbids are found by
// search: a difference x - y != c costs a few pairs, not the product of the domains.
std::vector<std::pair<FdWide, std::size_t>> PartialSums::by_term(const SumInput& in) {
    std::vector<std::pair<FdWide, std::size_t>> order;
    for (std::size_t j = 0; j < in.term.size(); ++j)
        order.push_back({in.term[j], j});
    std::sort(order.begin(), order.end());
    return order;
}

// Calls visit(i, j) once for each pair of value positions whose sum the range does not allow.
// Counting and building share this walk, so the planned figure matches the nodes written.
template <typename Visit>
void PartialSums::visit_final(const SumInput& left, const SumInput& right, Visit visit) const {
    const std::vector<std::pair<FdWide, std::size_t>> order = by_term(right);
    const auto term_below = [&](FdWide v) {
        // Index 0 is the smallest second member, so the search lands on the first entry of a run
        // of equal terms.
        return static_cast<std::size_t>(
            std::lower_bound(order.begin(), order.end(), std::make_pair(v, std::size_t(0))) -
            order.begin());
    };
    for (std::size_t i = 0; i < left.term.size(); ++i) {
        const FdWide l = left.term[i];
        // Terms below lo - l or above hi - l, and those equal to excluded - l.
        const std::size_t low_end = term_below(range_.lo - l);
        // For the range 0..4, l = 3 and terms {-5, -3, 0, 1, 2}, low_end is 1 and high_begin is 4:
        // the terms -5 and 2 are visited, with sums -2 and 5.
        const std::size_t high_begin = term_below(range_.hi - l + 1);
        for (std::size_t p = 0; p < low_end; ++p)
            visit(i, order[p].second);
        // The max avoids visiting a pair twice when lo lies above hi and the two parts overlap.
        for (std::size_t p = std::max(high_begin, low_end); p < order.size(); ++p)
            visit(i, order[p].second);
        if (range_.has_excluded) {
            // Staying between low_end and high_begin skips pairs already visited when the excluded
            // total lies outside lo..hi.
            for (std::size_t p = std::max(term_below(range_.excluded - l), low_end);
                 p < high_begin && order[p].first == range_.excluded - l; ++p)
                visit(i, order[p].second);
        }
    }
}

double PartialSums::count_final(const SumInput& left, const SumInput& right) const {
    double nodes = 0;
    visit_final(left, right, [&](std::size_t, std::size_t) { nodes += 1; });
    return nodes;
}

// Follows the plan in the same order. Each call adds new auxiliary slots, so it is meant to run
// once.
void PartialSums::build() {
    const std::size_t n = inputs_.size();
    SumInput left = inputs_[0];
    for (std::size_t k = 1; k <= steps_.size(); ++k) {
        std::vector<FdValue> values;
        for (FdWide s : steps_[k - 1].sums)
            values.push_back(static_cast<FdValue>(s));
        // The slot must exist before build_step(), which reads its values and labels from the
        // builder.
        const int slot = builder_.add_aux(std::move(values), origin_);
        build_step(left, inputs_[k], slot);
        left = identity_input(slot, steps_[k - 1].sums);
        // Overwritten at each step, so it names the whole total just when keep_total_ is set.
        total_ = slot;
    }
    if (!keep_total_) build_final(left, inputs_[n - 1]);
}

void PartialSums::build_step(const SumInput& left, const SumInput& right, int sum_slot) {
    const std::vector<FdWide> t = distinct_terms(right);
    const std::vector<FdValue>& sums_v = builder_.values(sum_slot);
    std::vector<FdWide> sums(sums_v.begin(), sums_v.end());
    std::vector<std::pair<unsigned, unsigned>> left_sum, left_right;
    std::vector<std::vector<CspLabel>> triples;
    const unsigned lv = builder_.csp(left.slot), rv = builder_.csp(right.slot),
                   sv = builder_.csp(sum_slot);
    for (std::size_t i = 0; i < left.values.size(); ++i) {
        const FdWide l = left.term[i];
        const unsigned la = builder_.label(left.slot, left.values[i]);
        // No right value has the term s - l, so s cannot follow from l.
        for (FdValue s : sums_v)
            if (!has(t, FdWide(s) - l)) left_sum.push_back({la, builder_.label(sum_slot, s)});
        for (std::size_t j = 0; j < right.values.size(); ++j) {
            const FdWide r = right.term[j];
            const unsigned rb = builder_.label(right.slot, right.values[j]);
            // The sum was cut from the step's values, so this pair has no value to go to.
            if (!has(sums, l + r)) left_right.push_back({la, rb});
            for (FdWide x : t) {
                // x == r gives the right sum, which must stay allowed. With l = 1, r = 0 and terms
                // {0, 2}, the triple forbids the sum 3 and leaves 1.
                if (x == r || !has(sums, l + x)) continue;
                triples.push_back({{lv, la},
                                   {rv, rb},
                                   {sv, builder_.label(sum_slot, static_cast<FdValue>(l + x))}});
            }
        }
    }
    builder_.forbid_pairs(origin_, left.slot, sum_slot, left_sum);
    builder_.forbid_pairs(origin_, left.slot, right.slot, left_right);
    builder_.illegal(origin_, std::move(triples));
}

// Forbids the pairs of the last partial sum, or of the first input when there are two, with the
// last input.
void PartialSums::build_final(const SumInput& left, const SumInput& right) {
    std::vector<std::pair<unsigned, unsigned>> pairs;
    visit_final(left, right, [&](std::size_t i, std::size_t j) {
        pairs.push_back({builder_.label(left.slot, left.values[i]),
                         builder_.label(right.slot, right.values[j])});
    });
    builder_.forbid_pairs(origin_, left.slot, right.slot, pairs);
}

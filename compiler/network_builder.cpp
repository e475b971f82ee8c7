// SPDX-License-Identifier: MIT
#include "compiler/network_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "support/conversion_budget.h"

namespace {

// Estimated bytes of what is kept (errs on the large side): a value of a variable, with its
// binding and its name in the map; a forbidden pair; an illegal record or a cardinality
// record, per label and as a whole.
constexpr double VALUE_BYTES = 64;
constexpr double PAIR_BYTES = 16;
constexpr double RECORD_BYTES = 64;
constexpr double LABEL_BYTES = 8;

// The map separates names and values by white space.
std::string map_name(std::string name) {
    // The cast keeps bytes above 127, as in UTF-8 names, from comparing as negative and being
    // replaced. "q 1" becomes "q_1".
    for (char& ch : name)
        if (static_cast<unsigned char>(ch) <= ' ') ch = '_';
    return name;
}

} // namespace

// Estimates can exceed what a long long holds, where the cast would be undefined, so large ones
// are printed in scientific form: 2500 gives "2500", 3e20 gives "3e+20".
std::string figure_text(double n) {
    if (n < 1e15) return std::to_string(static_cast<long long>(n));
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", n);
    return text;
}

// Slots 0 to n-1 are the model's variables, and auxiliary ones follow. Each slot points at the
// domain of its representative inside `presolve`, which therefore has to outlive the builder.
NetworkBuilder::NetworkBuilder(const FdModel& model, const Presolve& presolve,
                               const CompileLimits& limits, Compiled& out)
    : limits_(limits), out_(out) {
    const std::size_t n = model.vars().size();
    values_.resize(n);
    names_.resize(n);
    // -1 means that the slot has no variable in the problem yet; csp() creates one on first use.
    csp_of_.assign(n, -1);
    for (std::size_t v = 0; v < n; ++v) {
        const int r = presolve.rep(static_cast<FdVar>(v));
        values_[v] = &presolve.domain(r);
        const std::string& own = model.vars()[std::size_t(r)].name;
        names_[v] = own.empty() ? "introduced_" + std::to_string(r) : map_name(own);
    }
    // By default a label is a position in the slot's own values. Where a slot's numbering is
    // wider, csp() forbids the extra values.
    numbering_ = values_;
}

void NetworkBuilder::check_domain(const std::string& origin, std::size_t values) const {
    if (static_cast<double>(values) > limits_.max_domain)
        throw CompileRefusal{origin + ": an auxiliary variable would need " +
                             figure_text(static_cast<double>(values)) +
                             " values, more than the limit of " +
                             std::to_string(limits_.max_domain)};
}

// The values must come sorted, since label() and collect() search and intersect them as ordered
// lists. Both checks throw before a slot is added.
int NetworkBuilder::add_aux(std::vector<FdValue> values, const std::string& origin) {
    check_domain(origin, values.size());
    reserve(origin, 0, VALUE_BYTES * static_cast<double>(values.size()));
    aux_values_.push_back(std::move(values));
    // values_ and numbering_ keep addresses of elements of aux_values_, so they rely on those
    // elements staying in place as more are added.
    values_.push_back(&aux_values_.back());
    numbering_.push_back(&aux_values_.back());
    names_.push_back("aux_" + std::to_string(aux_values_.size()));
    csp_of_.push_back(-1);
    return static_cast<int>(values_.size() - 1);
}

// Gives the slot's variable in the problem, creating it on the first call, so a slot that no
// constraint touches costs nothing unless it is asked for.
unsigned NetworkBuilder::csp(int slot) {
    long long& at = csp_of_[std::size_t(slot)];
    if (at >= 0) return static_cast<unsigned>(at);
    const std::vector<FdValue>& numbers = numbering(slot);
    const std::vector<FdValue>& own = values(slot);
    // The numbering's size is what counts, not the slot's own: the variable gets a label for each
    // number, holes included.
    if (static_cast<double>(numbers.size()) > limits_.max_domain)
        throw CompileRefusal{(compiling_.empty() ? "" : compiling_ + ": ") + "variable " +
                             names_[std::size_t(slot)] + " would need " +
                             figure_text(static_cast<double>(numbers.size())) +
                             " values, more than the limit of " +
                             std::to_string(limits_.max_domain)};
    const std::string origin =
        compiling_.empty() ? "variable " + names_[std::size_t(slot)] : compiling_;
    // Reserved before `at` is set, so a refusal leaves the slot without a variable.
    reserve(origin, 0, VALUE_BYTES * static_cast<double>(numbers.size()) + RECORD_BYTES);
    // The new variable's number is its position in `domains`; the domain and its map entry are
    // pushed together to keep the two lists in step.
    at = static_cast<long long>(out_.problem.domains.size());
    out_.problem.domains.push_back(static_cast<unsigned>(numbers.size()));
    MappedVariable mv{names_[std::size_t(slot)], {}};
    mv.values.reserve(numbers.size());
    for (FdValue v : numbers)
        mv.values.push_back(std::to_string(v));
    out_.map.push_back(std::move(mv));
    if (numbers.size() != own.size()) {
        // The universe's values this variable does not have.
        std::vector<unsigned> holes;
        for (std::size_t i = 0; i < numbers.size(); ++i)
            if (!std::binary_search(own.begin(), own.end(), numbers[i]))
                holes.push_back(static_cast<unsigned>(i));
        // A bound of 0 means that the variable may take none of these labels. With numbering {1,
        // 2, 3, 4} and own values {2, 4}, the holes are labels 0 and 2.
        at_most(origin, {static_cast<unsigned>(at)}, std::move(holes), 0);
    }
    return static_cast<unsigned>(at);
}

// The value must be in the numbering: for an absent one the search would give the position of the
// next larger value. In {10, 20, 30}, 20 has label 1.
unsigned NetworkBuilder::label(int slot, FdValue value) {
    const std::vector<FdValue>& numbers = numbering(slot);
    return static_cast<unsigned>(std::lower_bound(numbers.begin(), numbers.end(), value) -
                                 numbers.begin());
}

// The count is a double because a product of domain sizes can pass the range of 64-bit integers.
void NetworkBuilder::check_tuples(const std::string& origin, double tuples) const {
    if (tuples > limits_.max_tuples)
        throw CompileRefusal{origin + ": would need " + figure_text(tuples) +
                             " tuples, more than the limit of " + figure_text(limits_.max_tuples)};
}

// Books nodes and bytes against the limits. Both checks come before either total changes, and
// callers reserve before they build, so a refusal comes before the memory is spent.
void NetworkBuilder::reserve(const std::string& origin, double nodes, double bytes) {
    check_room(origin, nodes);
    if (bytes_ + bytes > limits_.memory_bytes)
        throw CompileRefusal{origin + ": the compiled problem would need at least " +
                             memory_text(bytes_ + bytes) + " of memory, more than the limit of " +
                             memory_text(limits_.memory_bytes)};
    nodes_ += nodes;
    bytes_ += bytes;
}

// Tests without booking, and reaching the limit exactly is allowed.
void NetworkBuilder::check_room(const std::string& origin, double nodes) const {
    if (nodes_ + nodes > limits_.max_nodes)
        throw CompileRefusal{origin + ": would bring the problem to " +
                             figure_text(nodes_ + nodes) + " constraint nodes, more than the " +
                             "limit of " + figure_text(limits_.max_nodes)};
}

void NetworkBuilder::illegal(const std::string& origin,
                             std::vector<std::vector<CspLabel>> records) {
    double labels = 0;
    for (const auto& r : records)
        labels += static_cast<double>(r.size());
    // One node per record: two records of three labels each take 2 * 64 + 6 * 8 = 176 bytes.
    reserve(origin, static_cast<double>(records.size()),
            RECORD_BYTES * static_cast<double>(records.size()) + LABEL_BYTES * labels);
    for (auto& r : records)
        out_.problem.illegal.push_back(std::move(r));
}

void NetworkBuilder::forbid_pairs(const std::string& origin, int a, int b,
                                  const std::vector<std::pair<unsigned, unsigned>>& pairs) {
    if (pairs.empty()) return;
    const double cells =
        static_cast<double>(numbering(a).size()) * static_cast<double>(numbering(b).size());
    // A matrix costs a byte per cell plus a fixed part, a list 16 bytes per pair. For two
    // variables of 10 labels the matrix costs 164, so 10 pairs (160) stay a list and 11 (176)
    // become a matrix.
    const double as_pairs = PAIR_BYTES * static_cast<double>(pairs.size());
    // Both forms make the same nodes, one per forbidden pair: keep the smaller.
    const bool matrix = cells + RECORD_BYTES < as_pairs;
    reserve(origin, static_cast<double>(pairs.size()), matrix ? cells + RECORD_BYTES : as_pairs);
    const unsigned u = csp(a), v = csp(b);
    if (matrix) {
        CspProblem::Matrix m{u, v, {}};
        const std::size_t width = numbering(b).size();
        // Row by row, with everything allowed at first. With 4 labels for b, the pair (2, 1)
        // clears cell 2 * 4 + 1 = 9.
        m.allowed.assign(numbering(a).size() * width, 1);
        for (const auto& p : pairs)
            m.allowed[p.first * width + p.second] = 0;
        out_.problem.matrices.push_back(std::move(m));
    } else {
        for (const auto& p : pairs)
            out_.problem.pairs.push_back({{u, p.first}, {v, p.second}});
    }
}

void NetworkBuilder::forbid_values(const std::string& origin, int slot,
                                   std::vector<unsigned> labels) {
    // Returns before csp(), so an empty list creates neither a variable nor a node.
    if (labels.empty()) return;
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    at_most(origin, {csp(slot)}, std::move(labels), 0);
}

void NetworkBuilder::at_most(const std::string& origin, std::vector<unsigned> vars,
                             std::vector<unsigned> vals, unsigned bound) {
    // Sizes are read here, before the vectors are moved away below.
    reserve(origin, 1, RECORD_BYTES + 4.0 * static_cast<double>(vars.size() + vals.size()));
    out_.problem.at_most.push_back({std::move(vars), std::move(vals), bound});
}

void NetworkBuilder::at_least(const std::string& origin, std::vector<unsigned> vars,
                              std::vector<unsigned> vals, unsigned bound) {
    // Charged like at_most: one node, whatever the number of variables and values.
    reserve(origin, 1, RECORD_BYTES + 4.0 * static_cast<double>(vars.size() + vals.size()));
    out_.problem.at_least.push_back({std::move(vars), std::move(vals), bound});
}

// Tries each combination of the distinct slots' values and keeps those that `holds` rejects, as
// positions into the returned value lists. Nothing is booked or emitted, so a caller can weigh the
// result with nodes_of() before passing it to emit().
NetworkBuilder::Violations
NetworkBuilder::collect(const std::string& origin, const std::vector<int>& roles,
                        const std::vector<const std::vector<FdValue>*>& boxes,
                        const std::function<bool(const FdValue*)>& holds) const {
    Violations out;
    // Roles on the same slot, found by sorting (a clause may have thousands of literals).
    std::vector<std::pair<int, std::size_t>> by_slot;
    for (std::size_t i = 0; i < roles.size(); ++i)
        by_slot.push_back({roles[i], i});
    // Ties are ordered by role, so the first of a run is the lowest role on that slot. Roles {7,
    // 4, 7} sort to (4,1), (7,0), (7,2) and give first_role {0, 1, 0}.
    std::sort(by_slot.begin(), by_slot.end());
    std::vector<std::size_t> first_role(roles.size());
    for (std::size_t k = 0; k < by_slot.size(); ++k)
        first_role[by_slot[k].second] = k > 0 && by_slot[k - 1].first == by_slot[k].first
                                            ? first_role[by_slot[k - 1].second]
                                            : by_slot[k].second;
    std::vector<std::size_t> slot_of(roles.size());
    for (std::size_t i = 0; i < roles.size(); ++i) {
        if (first_role[i] == i) {
            slot_of[i] = out.slots.size();
            out.slots.push_back(roles[i]);
            out.values.push_back(values(roles[i]));
        } else {
            // The first role has a lower index, so its slot_of is already set. Sharing the entry
            // makes both roles take the same value in each combination.
            slot_of[i] = slot_of[first_role[i]];
        }
        // A null box leaves the values as they are. Boxes of several roles on one slot are
        // intersected in turn, and each list must be sorted for that.
        if (boxes[i]) {
            std::vector<FdValue>& v = out.values[slot_of[i]];
            std::vector<FdValue> in;
            std::set_intersection(v.begin(), v.end(), boxes[i]->begin(), boxes[i]->end(),
                                  std::back_inserter(in));
            v.swap(in);
        }
    }
    double product = 1;
    for (const auto& v : out.values)
        product *= static_cast<double>(v.size());
    if (product == 0) {
        out.slots.clear();
        out.values.clear();
        return out; // nothing can break it
    }
    check_tuples(origin, product);
    // Fixed slots are constants: only the others are enumerated.
    std::vector<std::size_t> open;
    // A slot that its box narrows to one value still counts as open if its own domain has more: a
    // violation then rules out only that value, not the whole constraint.
    for (std::size_t s = 0; s < out.slots.size(); ++s)
        if (out.values[s].size() > 1 || values(out.slots[s]).size() > 1) open.push_back(s);
    std::vector<std::size_t> pos(out.slots.size(), 0);
    std::vector<FdValue> role_values(roles.size());
    for (;;) {
        for (std::size_t i = 0; i < roles.size(); ++i)
            role_values[i] = out.values[slot_of[i]][pos[slot_of[i]]];
        if (!holds(role_values.data())) {
            // With no open slot there is no choice left to forbid, so the broken constraint can
            // only be flagged.
            if (open.empty()) out.never = true;
            for (std::size_t s : open)
                out.flat.push_back(static_cast<unsigned>(pos[s]));
        }
        // Steps like an odometer, last slot fastest: sizes 2 and 3 go (0,0), (0,1), (0,2), (1,0)
        // and so on. When each position has wrapped, or no slot is open, k runs below zero to
        // size_t(-1) and the loop ends.
        std::size_t k = open.size();
        while (k-- > 0 && ++pos[open[k]] == out.values[open[k]].size())
            pos[open[k]] = 0;
        if (k == static_cast<std::size_t>(-1)) break;
    }
    // Keep only the enumerated slots.
    std::vector<int> slots;
    std::vector<std::vector<FdValue>> vals;
    // The lists are kept in the order of `open`, the order in which each row of `flat` was
    // written, so its positions stay valid.
    for (std::size_t s : open) {
        slots.push_back(out.slots[s]);
        vals.push_back(std::move(out.values[s]));
    }
    out.slots.swap(slots);
    out.values.swap(vals);
    return out;
}

double NetworkBuilder::nodes_of(const Violations& v) const {
    // However many values of a single slot are forbidden, emit() folds them into one record, hence
    // one node.
    if (v.slots.size() == 1) return v.flat.empty() ? 0 : 1;
    return static_cast<double>(v.count());
}

void NetworkBuilder::emit(const std::string& origin, const Violations& v) {
    // Tested before the empty check: a constraint broken with no open slots has an empty `flat`
    // and would otherwise pass as satisfied.
    if (v.never) throw CompileInfeasible{origin + " can never hold"};
    if (v.flat.empty()) return;
    const std::size_t k = v.slots.size();
    if (k == 1) {
        std::vector<unsigned> labels;
        // Positions in `flat` count within the narrowed values, while the problem counts within
        // the numbering: with values {20, 30} and numbering {10, 20, 30}, position 0 becomes label
        // 1.
        for (unsigned p : v.flat)
            labels.push_back(label(v.slots[0], v.values[0][p]));
        forbid_values(origin, v.slots[0], std::move(labels));
        return;
    }
    if (k == 2) {
        std::vector<std::pair<unsigned, unsigned>> pairs;
        pairs.reserve(v.count());
        // Each violation takes two entries of `flat`, one per slot.
        for (std::size_t t = 0; t < v.flat.size(); t += 2)
            pairs.push_back({label(v.slots[0], v.values[0][v.flat[t]]),
                             label(v.slots[1], v.values[1][v.flat[t + 1]])});
        forbid_pairs(origin, v.slots[0], v.slots[1], pairs);
        return;
    }
    const double n = static_cast<double>(v.count());
    // Booked in one go before the records are built: 100 violations over three slots take 100 *
    // (64 + 3 * 8) = 8800 bytes.
    reserve(origin, n, n * (RECORD_BYTES + LABEL_BYTES * static_cast<double>(k)));
    std::vector<unsigned> vars(k);
    // Looked up once for all records; a slot used for the first time also books its own domain
    // here.
    for (std::size_t s = 0; s < k; ++s)
        vars[s] = csp(v.slots[s]);
    // Each group of k entries is one forbidden combination and becomes one record with a label per
    // slot.
    for (std::size_t t = 0; t < v.flat.size(); t += k) {
        std::vector<CspLabel> labels(k);
        for (std::size_t s = 0; s < k; ++s)
            labels[s] = {vars[s], label(v.slots[s], v.values[s][v.flat[t + s]])};
        out_.problem.illegal.push_back(std::move(labels));
    }
}

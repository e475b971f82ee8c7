// SPDX-License-Identifier: MIT
// The native nodes a compiled problem may hold: a whole linear, all-different, element or
// min/max constraint as one node, which measures how far it is from holding, instead of its
// tuples and pairs.
#include <limits>

#include "compiler/network_builder.h"

namespace {

constexpr double RECORD_BYTES = 64;
constexpr double TERM_BYTES = 24;  // a term's variable, coefficient and place in the node
constexpr double VALUE_BYTES = 16; // a label's value in the record and its share in the node

bool fits_int(FdWide x) {
    return x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max();
}

// Below 2^62 with room: the node refuses sums that could pass it.
constexpr FdWide MOST_REACH = FdWide(1) << 61;

// The slots with the value of each of their labels; false when a value does not fit.
bool valued(const NetworkBuilder& b, const std::vector<int>& slots,
            std::vector<CspProblem::Valued>& out, double& values) {
    for (int s : slots) {
        CspProblem::Valued x;
        for (FdValue v : b.numbering(s)) {
            if (!fits_int(v)) return false;
            x.values.push_back(static_cast<int>(v));
        }
        values += static_cast<double>(x.values.size());
        out.push_back(std::move(x));
    }
    return true;
}

} // namespace

bool NetworkBuilder::linear_node(const std::string& origin, const std::vector<int>& slots,
                                 const std::vector<FdWide>& coefs, FdWide lo, FdWide hi,
                                 bool has_excluded, FdWide excluded) {
    const bool upper = hi<WIDE_INF / 2, lower = lo> - WIDE_INF / 2;
    // The records it takes: sum <= hi, -sum <= -lo, sum = lo, sum != excluded.
    struct Record {
        CspProblem::Linear::Relation relation;
        FdWide bound;
        int sign;
    };
    std::vector<Record> records;
    if (upper && lower && lo == hi) {
        records.push_back({CspProblem::Linear::Equal, lo, 1});
    } else {
        if (upper) records.push_back({CspProblem::Linear::AtMost, hi, 1});
        if (lower) records.push_back({CspProblem::Linear::AtMost, -lo, -1});
        if (has_excluded && (!lower || excluded >= lo) && (!upper || excluded <= hi))
            records.push_back({CspProblem::Linear::NotEqual, excluded, 1});
    }
    // Every coefficient and value must fit the record, and the sum the node.
    FdWide reach = 0;
    double values = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!fits_int(coefs[i])) return false;
        FdWide most = 0;
        for (FdValue v : numbering(slots[i])) {
            if (!fits_int(v)) return false;
            most = std::max(most, v < 0 ? -FdWide(v) : FdWide(v));
        }
        reach += (coefs[i] < 0 ? -coefs[i] : coefs[i]) * most;
        if (reach > MOST_REACH) return false;
        values += static_cast<double>(numbering(slots[i]).size());
    }
    for (const Record& r : records)
        if (r.bound > MOST_REACH || r.bound < -MOST_REACH) return false;
    const double bytes =
        RECORD_BYTES + TERM_BYTES * static_cast<double>(slots.size()) + VALUE_BYTES * values;
    reserve(origin, static_cast<double>(records.size()),
            bytes * static_cast<double>(records.size()));
    for (const Record& r : records) {
        CspProblem::Linear l;
        l.relation = r.relation;
        l.bound = static_cast<long long>(r.bound);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            CspProblem::Linear::Term t;
            t.var = csp(slots[i]);
            t.coefficient = static_cast<int>(coefs[i] * r.sign);
            for (FdValue v : numbering(slots[i]))
                t.values.push_back(static_cast<int>(v));
            l.terms.push_back(std::move(t));
        }
        out_.problem.linear.push_back(std::move(l));
    }
    return true;
}

void NetworkBuilder::all_different_node(const std::string& origin, const std::vector<int>& slots) {
    reserve(origin, 1, RECORD_BYTES + TERM_BYTES * static_cast<double>(slots.size()));
    std::vector<unsigned> vars;
    for (int s : slots)
        vars.push_back(csp(s));
    out_.problem.all_different.push_back(std::move(vars));
}

bool NetworkBuilder::element_node(const std::string& origin, const std::vector<int>& slots,
                                  FdValue base, const std::vector<ElementEntry>& entries) {
    CspProblem::Element e;
    double values = 0;
    if (!valued(*this, slots, e.vars, values)) return false;
    if (base > MOST_REACH || base < -MOST_REACH) return false;
    for (const ElementEntry& entry : entries) {
        if (entry.position < 0 && !fits_int(entry.constant)) return false;
        e.entries.push_back(entry.position < 0 ? CspProblem::Element::Entry{false, entry.constant}
                                               : CspProblem::Element::Entry{true, entry.position});
    }
    std::vector<unsigned> outside;
    const std::vector<FdValue>& index = numbering(slots[0]);
    for (std::size_t a = 0; a < index.size(); ++a)
        if (index[a] - base < 0 || index[a] - base >= FdValue(entries.size()))
            outside.push_back(static_cast<unsigned>(a));
    reserve(origin, 1,
            RECORD_BYTES + TERM_BYTES * static_cast<double>(slots.size()) + VALUE_BYTES * values +
                8.0 * static_cast<double>(entries.size()));
    e.base = base;
    for (std::size_t i = 0; i < slots.size(); ++i)
        e.vars[i].var = csp(slots[i]);
    out_.problem.element.push_back(std::move(e));
    forbid_values(origin, slots[0], std::move(outside));
    return true;
}

bool NetworkBuilder::min_max_node(const std::string& origin, int result,
                                  const std::vector<int>& inputs, bool maximum) {
    std::vector<int> slots{result};
    slots.insert(slots.end(), inputs.begin(), inputs.end());
    CspProblem::MinMax m;
    double values = 0;
    if (!valued(*this, slots, m.vars, values)) return false;
    reserve(origin, 1,
            RECORD_BYTES + TERM_BYTES * static_cast<double>(slots.size()) +
                2 * VALUE_BYTES * values);
    m.maximum = maximum;
    for (std::size_t i = 0; i < slots.size(); ++i)
        m.vars[i].var = csp(slots[i]);
    out_.problem.min_max.push_back(std::move(m));
    return true;
}

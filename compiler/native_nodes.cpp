// SPDX-License-Identifier: MIT
// The native nodes a compiled problem may hold: a whole linear or all-different constraint as
// one node, which measures how far it is from holding, instead of its tuples and pairs.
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

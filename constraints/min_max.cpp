// SPDX-License-Identifier: MIT
#include "constraints/min_max.h"

#include <algorithm>
#include <ostream>

namespace {

// Measures how far a result variable lies from the least of its input variables, treating a
// maximum as a minimum over negated values. The constructor reduces the inputs' distinct values to
// ranks, recount tallies how many inputs hold each rank, and moved adjusts that tally one flip at
// a time. violation_with answers from the least rank and a cached runner-up, leaving the tally
// alone. explanation undoes the negation, so its text shows real values.
std::vector<unsigned> vars_of(const std::vector<MinMaxC::Valued>& vars) {
    std::vector<unsigned> v;
    for (const MinMaxC::Valued& x : vars)
        v.push_back(x.var);
    return v;
}

std::vector<unsigned> sizes_of(const std::vector<MinMaxC::Valued>& vars) {
    std::vector<unsigned> s;
    for (const MinMaxC::Valued& x : vars)
        s.push_back(static_cast<unsigned>(x.values.size()));
    return s;
}

} // namespace

MinMaxC::MinMaxC(const std::vector<Valued>& vars, bool max)
    : MeasuredC(vars_of(vars), sizes_of(vars)), maximum(max) {
    std::size_t labels = 0;
    for (const Valued& x : vars)
        labels += x.values.size();
    values = new long long[labels ? labels : 1];
    rank = new unsigned[labels ? labels : 1]();
    first = new unsigned[vars.empty() ? 1 : vars.size()];
    std::vector<long long> inputs;
    unsigned at = 0;
    for (unsigned p = 0; p < vars.size(); ++p) {
        first[p] = at;
        for (long long x : vars[p].values) {
            values[at++] = max ? -x : x;
            // Position 0 is the result: its values are stored, and negated alike, but stay out of
            // the ranking.
            if (p > 0) inputs.push_back(max ? -x : x);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    num_ranks = static_cast<unsigned>(inputs.size());
    ranked = new long long[inputs.empty() ? 1 : inputs.size()]();
    std::copy(inputs.begin(), inputs.end(), ranked);
    count = new unsigned[inputs.empty() ? 1 : inputs.size()]();
    // Each value looked up is present in inputs, so lower_bound finds an exact match. For a
    // maximum over {2, 5} and {5, 9}, ranked is -9, -5, -2, and both labels worth 5 get rank 1.
    for (unsigned p = 1; p < vars.size(); ++p)
        for (unsigned a = 0; a < sizes[p]; ++a)
            rank[first[p] + a] = static_cast<unsigned>(
                std::lower_bound(inputs.begin(), inputs.end(), values[first[p] + a]) -
                inputs.begin());
}

MinMaxC::~MinMaxC() {
    delete[] values;
    delete[] first;
    delete[] rank;
    delete[] ranked;
    delete[] count;
}

void MinMaxC::recount() {
    std::fill(count, count + num_ranks, 0u);
    least = num_ranks;
    for (unsigned p = 1; p < num_vars; ++p) {
        const unsigned r = rank[first[p] + current[p]];
        ++count[r];
        least = std::min(least, r);
    }
    second_known_ = false;
}

void MinMaxC::moved(unsigned p, unsigned from, unsigned to) {
    if (p == 0) return;
    const unsigned rf = rank[first[p] + from], rt = rank[first[p] + to];
    --count[rf];
    // Counting the new rank before the climb below ensures that the loop stops, at rt at the
    // latest.
    ++count[rt];
    if (rt < least)
        least = rt;
    else if (rf == least && count[rf] == 0)
        while (count[least] == 0)
            ++least;
    second_known_ = false;
}

unsigned MinMaxC::second() const {
    if (!second_known_) {
        // When several inputs share the least rank, removing one leaves it held, so the scan
        // starts there. A lone input runs the scan to num_ranks.
        unsigned r = count[least] > 1 ? least : least + 1;
        while (r < num_ranks && count[r] == 0)
            ++r;
        second_ = r;
        second_known_ = true;
    }
    return second_;
}

unsigned long long MinMaxC::violation_with(unsigned p, unsigned a) const {
    if (p == 0) return apart(result_value(a), least);
    const unsigned now = rank[first[p] + current[p]], then = rank[first[p] + a];
    // The least rank of the other inputs.
    const unsigned others = now != least ? least : second();
    // With inputs at ranks 1 and 3, trying rank 4 on the first gives min(3, 4) = 3. A lone input
    // has others = num_ranks, above any real rank, so then wins and ranked is read within bounds.
    return apart(result_value(current[0]), std::min(others, then));
}

// "x0 = min(x1, x2, x3) is 3 too high"
std::string MinMaxC::explanation(const VariableName& name) const {
    std::string out = name(vars[0]) + (maximum ? " = max(" : " = min(");
    for (unsigned p = 1; p < num_vars; ++p) {
        out += (p > 1 ? ", " : "") + name(vars[p]);
        if (out.size() > 400 && p + 1 < num_vars) {
            out += ", ...";
            break;
        }
    }
    out += ")";
    const long long sign = maximum ? -1 : 1;
    const long long result = sign * result_value(current[0]), extreme = sign * ranked[least];
    if (result == extreme) return out + " holds (both are " + std::to_string(result) + ")";
    return out + " is " + std::to_string(violation()) + " too " +
           (result > extreme ? "high" : "low");
}

// minimum({<0>,<3>,<4>}): the result, then the inputs.
std::ostream& MinMaxC::write_constraint(std::ostream& out) const {
    out << (maximum ? "maximum({" : "minimum({");
    for (unsigned p = 0; p < num_vars; ++p)
        out << '<' << vars[p] << '>';
    return out << "})\n";
}

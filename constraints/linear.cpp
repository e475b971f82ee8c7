// SPDX-License-Identifier: MIT
#include "constraints/linear.h"

#include <algorithm>
#include <ostream>

// NotEqual leaves the switch and takes the final return, which also gives the function a result on
// every path.
const char* relation_text(LinearC::Relation r) {
    switch (r) {
    case LinearC::Relation::AtMost:
        return "<=";
    case LinearC::Relation::Equal:
        return "=";
    case LinearC::Relation::NotEqual:
        break;
    }
    return "!=";
}

// Static because the base class needs the list before this object's members exist. The order of
// the terms becomes the order of positions, which first, share and coefficients follow.
std::vector<unsigned> LinearC::vars_of(const std::vector<Term>& terms) {
    std::vector<unsigned> v;
    for (const Term& t : terms)
        v.push_back(t.var);
    return v;
}

std::vector<unsigned> LinearC::sizes_of(const std::vector<Term>& terms) {
    std::vector<unsigned> s;
    for (const Term& t : terms)
        s.push_back(static_cast<unsigned>(t.values.size()));
    return s;
}

// Multiplies each value by its coefficient once, so a flip later costs only a difference of two
// shares. Coefficient -2 with values 1, 2, 3 stores -2, -4, -6. The sum stays 0 until init_state
// has filled current and called recount.
LinearC::LinearC(const std::vector<Term>& terms, Relation rel, long long b)
    : MeasuredC(vars_of(terms), sizes_of(terms)), relation(rel), bound(b) {
    std::size_t labels = 0;
    for (const Term& t : terms)
        labels += t.values.size();
    share = new long long[labels ? labels : 1];
    first = new unsigned[terms.empty() ? 1 : terms.size()];
    coefficients = new long long[terms.empty() ? 1 : terms.size()];
    unsigned at = 0;
    for (unsigned p = 0; p < terms.size(); ++p) {
        first[p] = at;
        coefficients[p] = terms[p].coefficient;
        for (long long value : terms[p].values)
            share[at++] = terms[p].coefficient * value;
    }
}

LinearC::~LinearC() {
    delete[] share;
    delete[] first;
    delete[] coefficients;
}

// Adds |coefficient| times the largest |value| of each term, whatever the signs: coefficient -2
// over values -3 and 1 adds 2 * 3 = 6.
unsigned long long LinearC::reach(const std::vector<Term>& terms) {
    unsigned long long most = 0;
    for (const Term& t : terms) {
        // The negation is done in unsigned arithmetic, which is defined even for the lowest long
        // long.
        unsigned long long c = t.coefficient < 0
                                   ? 0ull - static_cast<unsigned long long>(t.coefficient)
                                   : static_cast<unsigned long long>(t.coefficient);
        unsigned long long v = 0;
        for (long long x : t.values)
            v = std::max(v, x < 0 ? 0ull - static_cast<unsigned long long>(x)
                                  : static_cast<unsigned long long>(x));
        // Each factor is below 2^31 (the loader's range), so the product fits.
        most += c * v;
        // Stopping here keeps the running total from wrapping: it was at most 2^62 before a
        // product below 2^62 was added. The value returned is then partial and only tells that the
        // limit was passed.
        if (most > (1ull << 62)) return most;
    }
    return most;
}

// With bound 10, a sum of 13 gives 3 for both <= and =, a sum of 8 gives 0 for <= and 2 for =, and
// != gives 1 at exactly 10 and 0 elsewhere.
unsigned long long LinearC::distance(long long s) const {
    switch (relation) {
    case Relation::AtMost:
        return s > bound ? static_cast<unsigned long long>(s - bound) : 0;
    case Relation::Equal:
        return s > bound ? static_cast<unsigned long long>(s - bound)
                         : static_cast<unsigned long long>(bound - s);
    case Relation::NotEqual:
        break;
    }
    return s == bound ? 1 : 0;
}

// Builds the sum from nothing out of current, so current must be filled first. Afterwards moved
// only adds differences, which stays right as long as each change of current is passed to it.
void LinearC::recount() {
    sum = 0;
    for (unsigned p = 0; p < num_vars; ++p)
        sum += share[first[p] + current[p]];
}

// The sum does not depend on the bound, so only the state is redone; weight and firings stay as
// they were.
void LinearC::set_bound(long long b) {
    bound = b;
    set_state_from_violation();
}

// A term whose share could move the sum towards the bound takes part; for != every term does.
bool LinearC::in_violation(unsigned p) const {
    if (relation == Relation::NotEqual) return true;
    // Shares are compared, not raw values, so a negative coefficient needs no special case. With
    // shares 2, 4, 6, a sum of 13 and bound 10, a term now at 4 takes part because 2 is lower; a
    // term already at 2 does not.
    const long long now = share[first[p] + current[p]];
    for (unsigned a = 0; a < sizes[p]; ++a)
        if (sum > bound ? share[first[p] + a] < now : share[first[p] + a] > now) return true;
    return false;
}

// "x1 + 2 x2 - x3 = 10 is 3 too high": the variables by name, the sum of their values.
std::string LinearC::explanation(const VariableName& name) const {
    std::string out;
    for (unsigned p = 0; p < num_vars; ++p) {
        const long long c = coefficients[p];
        const unsigned long long magnitude =
            c < 0 ? 0ull - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
        // The first term carries a bare minus, later ones a spaced sign, and the number itself is
        // written from the magnitude so the sign never appears twice.
        if (p == 0)
            out += c < 0 ? "-" : "";
        else
            out += c < 0 ? " - " : " + ";
        if (magnitude != 1) out += std::to_string(magnitude) + " ";
        out += name(vars[p]);
    }
    out += std::string(" ") + relation_text(relation) + " " + std::to_string(bound);
    // For != the violation is just 1, which says nothing of a distance, so that branch reports the
    // sum instead.
    const unsigned long long v = violation();
    if (v == 0)
        out += " holds (the sum is " + std::to_string(sum) + ")";
    else if (relation == Relation::NotEqual)
        out += " does not hold: the sum is " + std::to_string(sum);
    else
        out += " is " + std::to_string(v) + " too " + (sum > bound ? "high" : "low");
    return out;
}

// linear(<=,10,{<3,2>,<5,-1>,...}): relation, bound, then (variable, coefficient) per term.
std::ostream& LinearC::write_constraint(std::ostream& out) const {
    // Writes the bound as it is now, including a change by set_bound. The label values are not
    // written, only the coefficients.
    out << "linear(" << relation_text(relation) << ',' << bound << ",{";
    for (unsigned p = 0; p < num_vars; ++p)
        out << '<' << vars[p] << ',' << coefficients[p] << '>';
    return out << "})\n";
}

// SPDX-License-Identifier: MIT
#include "constraints/element.h"

#include <algorithm>
#include <ostream>

#include "constraints/wrap.h"
#include "engine/variable.h"

namespace {

// Runs in the base class's initialiser, before ElementC's own members exist, so it works from the
// argument alone. The order of the list fixes the positions: index, result, then the array's
// variables.
std::vector<unsigned> vars_of(const std::vector<ElementC::Valued>& vars) {
    std::vector<unsigned> v;
    for (const ElementC::Valued& x : vars)
        v.push_back(x.var);
    return v;
}

std::vector<unsigned> sizes_of(const std::vector<ElementC::Valued>& vars) {
    std::vector<unsigned> s;
    for (const ElementC::Valued& x : vars)
        s.push_back(static_cast<unsigned>(x.values.size()));
    return s;
}

// Subtracts the smaller from the larger, so no negative number is converted to unsigned: apart(3,
// 8) and apart(8, 3) are both 5.
unsigned long long apart(long long a, long long b) {
    return a > b ? static_cast<unsigned long long>(a - b) : static_cast<unsigned long long>(b - a);
}

} // namespace

// Lays the label values of all positions end to end. Domains of 3, 2 and 4 labels give first = 0,
// 3, 5, so label 1 of position 2 is values[5 + 1].
ElementC::ElementC(const std::vector<Valued>& vars, long long b, const std::vector<Entry>& e)
    : MeasuredC(vars_of(vars), sizes_of(vars)), base(b),
      num_entries(static_cast<unsigned>(e.size())) {
    entries = new Entry[e.empty() ? 1 : e.size()];
    std::copy(e.begin(), e.end(), entries);
    std::size_t labels = 0;
    for (const Valued& x : vars)
        labels += x.values.size();
    values = new long long[labels ? labels : 1];
    first = new unsigned[vars.empty() ? 1 : vars.size()];
    unsigned at = 0;
    for (unsigned p = 0; p < vars.size(); ++p) {
        first[p] = at;
        for (long long x : vars[p].values)
            values[at++] = x;
    }
}

ElementC::~ElementC() {
    delete[] entries;
    delete[] values;
    delete[] first;
}

// Only position 0 can change the pick; for another p the index keeps its current label. With base
// 1 and three entries, index values 1 to 3 pick entries 0 to 2, while 0 and 4 give at = -1 and 3,
// both null.
const ElementC::Entry* ElementC::picked(unsigned p, unsigned a) const {
    const long long at = values[first[0] + (p == 0 ? a : current[0])] - base;
    return at >= 0 && at < static_cast<long long>(num_entries) ? &entries[at] : nullptr;
}

unsigned long long ElementC::violation_with(unsigned p, unsigned a) const {
    const Entry* e = picked(p, a);
    if (!e) return 1;
    // Reads position p as if it held label a and the others as they stand. Nothing is written, so
    // a label can be tried without a flip.
    const auto value_of = [&](unsigned q) { return values[first[q] + (q == p ? a : current[q])]; };
    // A variable entry stores a position, so it goes through value_of too; that is how trying a
    // label of the picked array variable shows in the result.
    const long long entry = e->variable ? value_of(static_cast<unsigned>(e->value)) : e->value;
    return apart(value_of(1), entry);
}

// The index, the result and the variable of the entry picked take part.
bool ElementC::in_violation(unsigned p) const {
    if (p < 2) return true;
    const Entry* e = picked(0, current[0]);
    return e && e->variable && e->value == static_cast<long long>(p);
}

void ElementC::update_var_input(LabelTable VarAr, unsigned var) {
    const unsigned p = position_of(var);
    if (p == num_vars) return;
    if (p < 2 || in_violation(p)) return MeasuredC::update_var_input(VarAr, var);
    // From here on violation_with(p, a) would not depend on a, since neither the index, the result
    // nor the picked entry is at p. One call therefore gives what the base class's loop would find
    // for each label.
    const unsigned long long now = violation();
    if (now == 0) return;
    Variable* v = VarAr[var];
    const int input = wrapped_product(capped(now), weight());
    for (unsigned a = 0; a < sizes[p]; ++a)
        v->update_input(a, input);
}

// "x1 = [4, 7, x5][x0 - 1] is 3 too low"
std::string ElementC::explanation(const VariableName& name) const {
    std::string out = name(vars[1]) + " = [";
    for (unsigned i = 0; i < num_entries; ++i) {
        out += i ? ", " : "";
        out +=
            entries[i].variable ? name(vars[entries[i].value]) : std::to_string(entries[i].value);
        // Keeps a long array from swamping the sentence. The test on i avoids writing dots when no
        // entry is left to drop.
        if (out.size() > 400 && i + 1 < num_entries) {
            out += ", ...";
            break;
        }
    }
    out += "][" + name(vars[0]);
    if (base > 0) out += " - " + std::to_string(base);
    if (base < 0) out += " + " + std::to_string(-base);
    out += "]";
    // Repeats the lookup of violation_with on the current labels, because the sentence needs to
    // know which side is larger and the violation is only a distance.
    const Entry* e = picked(0, current[0]);
    if (!e) return out + " does not hold: " + name(vars[0]) + " picks no entry";
    const long long result = values[first[1] + current[1]];
    const long long entry = e->variable ? values[first[e->value] + current[e->value]] : e->value;
    if (result == entry) return out + " holds (both are " + std::to_string(result) + ")";
    return out + " is " + std::to_string(apart(result, entry)) + " too " +
           (result > entry ? "high" : "low");
}

// element(1,{<0>,<1>,<5>},{4,7,@2}): base, the node's variables, the entries (@ a position).
std::ostream& ElementC::write_constraint(std::ostream& out) const {
    out << "element(" << base << ",{";
    for (unsigned p = 0; p < num_vars; ++p)
        out << '<' << vars[p] << '>';
    out << "},{";
    for (unsigned i = 0; i < num_entries; ++i) {
        if (i) out << ',';
        // The number after @ indexes the list written just before: with <0>,<1>,<5>, @2 stands for
        // variable 5.
        if (entries[i].variable) out << '@';
        out << entries[i].value;
    }
    return out << "})\n";
}

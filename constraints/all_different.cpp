// SPDX-License-Identifier: MIT
#include "constraints/all_different.h"

#include <algorithm>
#include <ostream>

// Scores an all-different node from a tally of how many variables hold each label. The tally's
// length is the largest domain size (1 with no domains), so it is allocated in the constructor
// body, once num_labels is set. A recount rebuilds tally and clash total together from the current
// labels; the explanation reads both, so they must match those labels when it runs.
AllDifferentC::AllDifferentC(const std::vector<unsigned>& variables,
                             const std::vector<unsigned>& domain_sizes)
    : MeasuredC(variables, domain_sizes),
      num_labels(
          domain_sizes.empty() ? 1 : *std::max_element(domain_sizes.begin(), domain_sizes.end())) {
    holders = new unsigned[num_labels]();
}

AllDifferentC::~AllDifferentC() {
    delete[] holders;
}

void AllDifferentC::recount() {
    std::fill(holders, holders + num_labels, 0u);
    clashes = 0;
    // Each variable adds the number of earlier holders of its label, so three holders add 0, 1 and
    // 2: 3 pairs.
    for (unsigned p = 0; p < num_vars; ++p)
        clashes += holders[current[p]]++;
}

// "x0, x1, x2 must all take different values: 1 pair clashes (x0 and x2 hold label 1)": the
// clashes named, a few shared labels at most.
std::string AllDifferentC::explanation(const VariableName& name) const {
    std::string out;
    for (unsigned p = 0; p < num_vars; ++p)
        out += (p ? ", " : "") + name(vars[p]);
    out += " must all take different values";
    if (clashes == 0) return out + ".";
    out += clashes == 1 ? ": 1 pair clashes (" : ": " + std::to_string(clashes) + " pairs clash (";
    // Each shared label once, with its holders.
    unsigned shown = 0;
    // Listing stops after four shared labels, though the total above still counts all pairs.
    for (unsigned p = 0; p < num_vars && shown < 4; ++p) {
        const unsigned a = current[p];
        if (holders[a] < 2) continue;
        bool first_holder = true;
        for (unsigned q = 0; q < p && first_holder; ++q)
            first_holder = current[q] != a;
        if (!first_holder) continue;
        out += shown++ ? "; " : "";
        unsigned left = holders[a];
        // For three holders, left drops to 2, 1 and 0, giving "x0, x1 and x2".
        for (unsigned q = p; q < num_vars; ++q)
            if (current[q] == a) {
                out += name(vars[q]) + (--left > 1 ? ", " : left == 1 ? " and " : "");
            }
        out += " hold label " + std::to_string(a);
    }
    return out + ")";
}

std::ostream& AllDifferentC::write_constraint(std::ostream& out) const {
    out << "alldifferent({";
    for (unsigned p = 0; p < num_vars; ++p)
        out << vars[p] << ',';
    return out << "\b})\n";
}

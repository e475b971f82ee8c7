// SPDX-License-Identifier: MIT
#include "constraints/all_different.h"

#include <algorithm>
#include <ostream>

#include "constraints/text_builder.h"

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
    for (unsigned p = 0; p < num_vars; ++p)
        clashes += holders[current[p]]++;
}

void AllDifferentC::explain_violation(char* text, std::size_t capacity) {
    TextBuilder out(text, capacity);
    out.append("The variables ");
    for (unsigned p = 0; p < num_vars; ++p)
        out.append("%u,", vars[p]);
    out.append(" must all take different values");
    if (clashes == 1)
        out.append(": 1 pair clashes");
    else if (clashes > 1)
        out.append(": %llu pairs clash", clashes);
    else
        out.append(".");
}

std::ostream& AllDifferentC::write_constraint(std::ostream& out) const {
    out << "alldifferent({";
    for (unsigned p = 0; p < num_vars; ++p)
        out << vars[p] << ',';
    return out << "\b})\n";
}

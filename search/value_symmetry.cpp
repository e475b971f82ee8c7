/*
 * Decides whether the values of a problem can be renamed freely: it rules out the record kinds
 * that name values, then unequal domains, then matrices whose entries depend on more than whether
 * a equals b.
 */
#include "search/value_symmetry.h"

bool values_interchangeable(const ProblemIndex& index, const LabelSet& possible) {
    const CspProblem& p = index.problem();
    if (p.domains.empty()) return false;
    if (!p.pairs.empty() || !p.illegal.empty() || !p.at_most.empty() || !p.at_least.empty() ||
        !p.linear.empty() || !p.element.empty() || !p.min_max.empty())
        return false; // these name values one by one (all-different does not)
    if (!possible.empty() && possible.removed() != 0) return false;
    const unsigned d = p.domains[0];
    for (unsigned size : p.domains)
        if (size != d) return false;
    for (const CspProblem::Matrix& m : p.matrices) {
        const bool same = index.allowed(m, 0, 0);
        // With a single value there is no unequal pair to read, so d < 2 answers before column 1
        // is touched.
        const bool different = d < 2 || index.allowed(m, 0, 1);
        for (unsigned a = 0; a < d; ++a)
            for (unsigned b = 0; b < d; ++b)
                if (index.allowed(m, a, b) != (a == b ? same : different)) return false;
    }
    return true;
}

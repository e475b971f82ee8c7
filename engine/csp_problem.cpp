/*
 * Works out the widest domain of a problem and whether a full assignment satisfies its element and
 * min/max records; other record kinds are not tested here.
 */
#include "engine/csp_problem.h"

#include <algorithm>

unsigned CspProblem::largest_domain() const {
    unsigned d = 0;
    for (unsigned s : domains)
        d = std::max(d, s);
    return d;
}

bool CspProblem::element_and_min_max_hold(const std::vector<unsigned>& label) const {
    const auto value = [&](const Valued& x) {
        return static_cast<long long>(x.values[label[x.var]]);
    };
    for (const Element& e : element) {
        // With base 1 and three entries, index value 3 gives at = 2, the last entry, while index
        // value 0 gives -1 and fails the assignment.
        const long long at = value(e.vars[0]) - e.base;
        if (at < 0 || at >= static_cast<long long>(e.entries.size())) return false;
        const Element::Entry& entry = e.entries[static_cast<std::size_t>(at)];
        const long long picked =
            entry.variable ? value(e.vars[static_cast<std::size_t>(entry.value)]) : entry.value;
        if (value(e.vars[1]) != picked) return false;
    }
    for (const MinMax& m : min_max) {
        // vars[0] is the result, so the fold starts from the first input, which must exist.
        long long extreme = value(m.vars[1]);
        for (std::size_t i = 2; i < m.vars.size(); ++i)
            extreme = m.maximum ? std::max(extreme, value(m.vars[i]))
                                : std::min(extreme, value(m.vars[i]));
        if (value(m.vars[0]) != extreme) return false;
    }
    return true;
}

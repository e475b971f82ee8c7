#include "engine/csp_problem.h"

#include <algorithm>

unsigned CspProblem::largest_domain() const {
    unsigned d = 0;
    for (unsigned s : domains)
        d = std::max(d, s);
    return d;
}

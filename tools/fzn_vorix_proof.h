// SPDX-License-Identifier: MIT
#pragma once
#include "support/csp_problem.h"

// A complete search over a compiled problem, bounded by its work (records looked at): the network
// finds solutions but cannot show that none is left, this can for small problems. Once the
// solutions found so far are forbidden, "none" proves that the enumeration is complete.

enum class ProofOutcome {
    NoSolution,  // every assignment was ruled out
    HasSolution, // one satisfies every record
    Undecided,   // the budget ran out first
};

ProofOutcome search_for_solution(const CspProblem& problem, unsigned long long max_work);

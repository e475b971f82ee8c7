#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "support/csp_problem.h"

// A CSP as a MiniZinc model, so another solver can check the problem or a solution:
// x[i] in 0..d-1, forbidden pairs as "not (x[i]=a /\ x[j]=b)", cardinality records as sums
// of memberships, illegal records as negated conjunctions. With a solution, every variable
// is fixed to its label, and the model is satisfiable exactly when the solution is one.
void write_minizinc(std::ostream& out, const CspProblem& p, const std::string& source,
                    const std::vector<unsigned>* solution);

// "1 0 3 2" as value numbers checked against the domains; false with a reason.
bool parse_solution(const std::string& text, const CspProblem& p, std::vector<unsigned>& out,
                    std::string& error);

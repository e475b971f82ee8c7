#pragma once
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "support/conversion_budget.h"
#include "support/csp_problem.h"
#include "support/variable_map.h"

// XCSP3 (CSP instances) to a CSP: the instance is read into a model (xcsp3_model.h says what
// is read and what is refused) and compiled exactly by the shared compiler (compiler.h), so
// every solution of the CSP is a solution of the instance and the other way round.
//
// Limits: those of reading (xcsp3_model.h), then the compiler's, refused with the constraint
// that passed them: tuples enumerated for one constraint (a million), constraint nodes, a
// CSP file's 65536 values per variable, and the memory limit (conversion_budget.h) for
// reading and compiling together.

struct Xcsp3Conversion {
    CspProblem problem;              // the converted problem
    VariableMap map;                 // names and original values of its variables
    std::vector<std::string> notes;  // constraints left out because they always hold, ...
    std::vector<std::string> names;  // the instance's variables, in declaration order
    std::vector<FdBinding> bindings; // how each of them is read from a solution (compiler.h)
};

// false with "source: reason" (or the refused constraint's origin and reason) for a file it
// cannot or will not convert.
bool convert_xcsp3(const std::string& xml, const std::string& source, Xcsp3Conversion& out,
                   std::string& error, double memory_limit = CONVERSION_MEMORY_LIMIT);

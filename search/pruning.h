#pragma once
#include <cstddef>

#include "search/problem_index.h"

// Labels that no solution can use, removed before the first cycle: arc consistency over the
// binary records (matrices and forbidden pairs), and what the other kinds force (an illegal
// tuple whose other labels are certain, an at-most record already full, an at-least record
// that needs every variable that can still count). Run to a fixpoint.
struct PruneOutcome {
    bool unsatisfiable = false;  // a variable lost every label, or a record cannot hold
    unsigned empty_variable = 0; // the variable left without a label, when unsatisfiable
    std::size_t removed = 0;     // labels removed
};

// Removes labels from `labels` (every label of the problem on entry, or fewer).
PruneOutcome prune(const ProblemIndex& index, LabelSet& labels);

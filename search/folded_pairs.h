#pragma once
#include <memory>

#include "engine/csp_problem.h"

// The forbidden pairs of a problem folded into matrices, one per two variables that share
// pairs, so that the complete search propagates them as matrices (arc consistency, masks)
// and sees a colouring's values as interchangeable. Pairs of a variable with itself, or of
// domains over 64 labels, stay pairs. Null when no pair folds or the matrices would need
// more than MAX_BYTES.
constexpr std::size_t FOLDED_PAIRS_MAX_BYTES = std::size_t(256) << 20;
std::unique_ptr<CspProblem> fold_pairs(const CspProblem& problem);

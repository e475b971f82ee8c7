/*
 * Turns every matrix into two blocks of 64-bit masks, one per direction, and notes for each
 * direction the most labels a single label forbids. When a domain exceeds MAX_DOMAIN or the masks
 * would exceed MAX_WORDS, the constructor leaves the vectors empty and usable() false, so callers
 * must test usable() before asking for a mask.
 */
#include "search/matrix_masks.h"

#include <algorithm>

MatrixMasks::MatrixMasks(const ProblemIndex& index) {
    const CspProblem& p = index.problem();
    std::size_t words = 0;
    for (unsigned v = 0; v < index.variables(); ++v)
        if (index.domain(v) > MAX_DOMAIN) return;
    for (const CspProblem::Matrix& m : p.matrices)
        words += index.domain(m.first) + index.domain(m.second);
    if (words > MAX_WORDS) return;
    first_.resize(p.matrices.size());
    second_.resize(p.matrices.size());
    words_.assign(words, 0);
    forbid_.assign(2 * p.matrices.size(), 0);
    std::size_t at = 0;
    for (unsigned i = 0; i < p.matrices.size(); ++i) {
        const CspProblem::Matrix& m = p.matrices[i];
        const unsigned da = index.domain(m.first), db = index.domain(m.second);
        first_[i] = at;
        // For domains of 3 and 4 the blocks begin at 0 and 3, and the next matrix at 7.
        second_[i] = at + da;
        for (unsigned a = 0; a < da; ++a)
            for (unsigned b = 0; b < db; ++b)
                if (index.allowed(m, a, b)) {
                    words_[first_[i] + a] |= std::uint64_t(1) << b;
                    words_[second_[i] + b] |= std::uint64_t(1) << a;
                }
        for (unsigned a = 0; a < da; ++a)
            forbid_[2 * i] = std::max(
                forbid_[2 * i], db - static_cast<unsigned>(__builtin_popcountll(of_first(i, a))));
        for (unsigned b = 0; b < db; ++b)
            forbid_[2 * i + 1] =
                std::max(forbid_[2 * i + 1],
                         da - static_cast<unsigned>(__builtin_popcountll(of_second(i, b))));
        at += da + db;
    }
    usable_ = true;
}

#pragma once
#include <cstdint>
#include <vector>

#include "search/problem_index.h"

// The matrices of a problem as bit masks, when every domain has at most 64 labels: for each
// label of a matrix's first variable the labels of its second that it allows, and the other
// way round. A label then finds its support in a neighbour's labels with one AND.
class MatrixMasks {
  public:
    static constexpr unsigned MAX_DOMAIN = 64;
    // Masks beyond this many words are not built (the searches then test label by label).
    static constexpr std::size_t MAX_WORDS = std::size_t(1) << 25;

    explicit MatrixMasks(const ProblemIndex& index);

    bool usable() const { return usable_; }
    // The labels of matrix i's second variable that value a of its first allows.
    std::uint64_t of_first(unsigned i, unsigned a) const { return words_[first_[i] + a]; }
    // The labels of matrix i's first variable that value b of its second allows.
    std::uint64_t of_second(unsigned i, unsigned b) const { return words_[second_[i] + b]; }
    // The most labels of the other variable that one label of matrix i's first (second)
    // variable forbids: while the other keeps more, every label has a support (for a
    // not-equal matrix, 1: only a variable down to one label removes anything).
    unsigned most_forbidden_by_first(unsigned i) const { return forbid_[2 * i]; }
    unsigned most_forbidden_by_second(unsigned i) const { return forbid_[2 * i + 1]; }

  private:
    bool usable_ = false;
    std::vector<std::size_t> first_, second_; // where each matrix's masks begin
    std::vector<std::uint64_t> words_;
    std::vector<unsigned> forbid_; // per matrix: most_forbidden_by_first, _by_second
};

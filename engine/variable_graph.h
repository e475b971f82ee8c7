// SPDX-License-Identifier: MIT
#pragma once
#include <vector>

class VORIX;

// Which variables share a constraint node of the file: per variable, its neighbours in
// ascending order. A node over several variables joins every pair of them and each of them
// with itself; a binary node joins its two variables only. Built from the per-variable tables
// when first asked for, so that loading pays nothing for it and its memory follows the pairs
// that exist, not the square of the number of variables.
class VariableGraph {
  public:
    void build(const VORIX& net);
    void clear();
    bool built() const { return built_; }

    unsigned variables() const { return built_ ? static_cast<unsigned>(start_.size() - 1) : 0; }
    // The neighbours of v, ascending: [begin(v), end(v)).
    const unsigned* begin(unsigned v) const { return neighbours_.data() + start_[v]; }
    const unsigned* end(unsigned v) const { return neighbours_.data() + start_[v + 1]; }
    // True when some node of the file is on both i and j.
    bool joined(unsigned i, unsigned j) const;

  private:
    bool built_ = false;
    std::vector<unsigned> start_;      // first neighbour of each variable; N + 1 entries
    std::vector<unsigned> neighbours_; // the lists, one after the other
};

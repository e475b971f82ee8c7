// SPDX-License-Identifier: MIT
#pragma once
#include <vector>

#include "constraints/measured.h"

// The node's variables hold pairwise different labels (label numbers are compared, so the
// variables of one node share a numbering). Violation: the number of pairs that clash.
class AllDifferentC : public MeasuredC {
  public:
    AllDifferentC(const std::vector<unsigned>& vars, const std::vector<unsigned>& sizes);
    ~AllDifferentC() override;

    unsigned* holders;   // per label number: how many of the variables hold it now
    unsigned num_labels; // the largest domain size of the variables
    unsigned long long clashes = 0;

    unsigned long long violation() const override { return clashes; }
    unsigned long long violation_with(unsigned p, unsigned a) const override {
        const unsigned now = current[p];
        return a == now ? clashes : clashes - (holders[now] - 1) + holders[a];
    }

    std::string explanation(const VariableName& name) const override;
    std::ostream& write_constraint(std::ostream& out) const override;
    const char* isA() const override { return "All Different"; }

  protected:
    void recount() override;
    void moved(unsigned, unsigned from, unsigned to) override {
        clashes -= --holders[from];
        clashes += holders[to]++;
    }
    bool in_violation(unsigned p) const override { return holders[current[p]] > 1; }
};

// SPDX-License-Identifier: MIT
#pragma once
#include <vector>

#include "constraints/element.h"

// result = min (or max) of the inputs. Position 0 is the result, the inputs follow.
// Violation: how far the result's value is from the least (greatest) input value.
//
// A maximum is kept as the minimum of the negated values. The inputs' values are ranked once;
// a count per rank keeps the least rank on a flip, and the next one is found when an input's
// turn needs the least value of the others.
class MinMaxC : public MeasuredC {
  public:
    using Valued = ElementC::Valued;

    MinMaxC(const std::vector<Valued>& vars, bool maximum);
    ~MinMaxC() override;

    bool maximum;
    long long* values; // per label of every position (negated for a maximum)
    unsigned* first;   // per position: where its labels start in values and rank
    unsigned* rank;    // per label: the rank of its value among the inputs' values
    long long* ranked; // the inputs' values by rank, increasing
    unsigned* count;   // per rank: how many inputs hold it now
    unsigned num_ranks;
    unsigned least = 0; // the least rank held now

    unsigned long long violation() const override { return apart(result_value(current[0]), least); }
    unsigned long long violation_with(unsigned p, unsigned a) const override;

    std::string explanation(const VariableName& name) const override;
    std::ostream& write_constraint(std::ostream& out) const override;
    const char* isA() const override { return maximum ? "Maximum" : "Minimum"; }

  protected:
    void recount() override;
    void moved(unsigned p, unsigned from, unsigned to) override;
    bool in_violation(unsigned p) const override {
        return p == 0 || rank[first[p] + current[p]] == least;
    }

  private:
    long long result_value(unsigned a) const { return values[first[0] + a]; }
    unsigned long long apart(long long y, unsigned r) const {
        const long long m = ranked[r];
        return y > m ? static_cast<unsigned long long>(y - m)
                     : static_cast<unsigned long long>(m - y);
    }
    // The least rank held by another input than the one at `least`, num_ranks when none.
    unsigned second() const;
    mutable unsigned second_ = 0;
    mutable bool second_known_ = false;
};

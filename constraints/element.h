// SPDX-License-Identifier: MIT
#pragma once
#include <vector>

#include "constraints/measured.h"

// result = array[index - base]: an entry of the array is a constant or one of the node's
// variables. Position 0 is the index, position 1 the result, the array's variables follow.
// Violation: how far the result's value is from the entry's, or 1 while the index picks no
// entry.
class ElementC : public MeasuredC {
  public:
    // One variable of the node and the integer value of each of its labels.
    struct Valued {
        unsigned var = 0;
        std::vector<long long> values; // per label
    };
    struct Entry {
        bool variable = false; // a variable: `value` is its position in the node
        long long value = 0;
    };

    ElementC(const std::vector<Valued>& vars, long long base, const std::vector<Entry>& entries);
    ~ElementC() override;

    long long base;
    unsigned num_entries;
    Entry* entries;
    long long* values; // per label of every position, positions one after another
    unsigned* first;   // per position: where its labels start in values

    unsigned long long violation() const override { return violation_with(0, current[0]); }
    unsigned long long violation_with(unsigned p, unsigned a) const override;

    // A variable of the array that the index does not pick gives every label the violation
    // now, without asking each.
    void update_var_input(LabelTable VarAr, unsigned var) override;

    std::string explanation(const VariableName& name) const override;
    std::ostream& write_constraint(std::ostream& out) const override;
    const char* isA() const override { return "Element"; }

  protected:
    // Nothing is kept between flips: the violation reads three labels.
    void recount() override {}
    void moved(unsigned, unsigned, unsigned) override {}
    bool in_violation(unsigned p) const override;

  private:
    // The entry the index picks with position p holding label a; null when none.
    const Entry* picked(unsigned p, unsigned a) const;
};

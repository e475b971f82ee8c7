// SPDX-License-Identifier: MIT
// Explanations in a model's own names: a problem compiled from a MiniZinc or FlatZinc model
// calls its variables "q[3]" and its values by the model's numbers, and a constraint node is
// explained in those words rather than by the problem's variable and value numbers.
#pragma once

#include <cstddef>
#include <string>

class Constraint;

// What the problem's variables and values are called; the problem's numbers when nothing
// better is known.
class LabelNames {
  public:
    virtual std::string variable(unsigned variable) const = 0;
    virtual std::string value(unsigned variable, unsigned value) const = 0;

  protected:
    ~LabelNames() = default;
};

// Longest named explanation; a longer one ends in "...".
constexpr std::size_t NAMED_EXPLANATION_LIMIT = 1000;

// The sentence saying what the node forbids, by names: "The compound label (q[1] = 3,
// q[2] = 3) is illegal.", "At most 1 out of 3 variables x, y, z can take values from the set
// S={ 3, 4 }.", "q[1] + 2 q[2] = 10 is 3 too high". A node of a kind it does not know
// explains itself by numbers.
std::string named_explanation(Constraint& node, const LabelNames& names);

#pragma once
#include "constraints/atmost.h"

// At least `least` of the node's variables must hold a value of the set S. Runs the at-most
// machinery on the complement of S (values below the largest domain size not in S) with the
// bound num_vars - least.
class AtLeastC : public AtMostC {
  public:
    unsigned* set_vals;    // the set S, in file order
    unsigned num_set_vals; // number of values in S
    unsigned least;        // at least this many variables must hold a value of S

    // Reads the domain sizes of the NumV label nodes of VarAr.
    AtLeastC(LabelTable VarAr, unsigned NumV, unsigned num_vars, unsigned num_set_vals,
             unsigned least);
    ~AtLeastC() override;
    AtLeastC(const AtLeastC&) = delete;
    AtLeastC& operator=(const AtLeastC&) = delete;

    int error(int code, int, int, ...) override;
    void explain_violation(char* text, std::size_t capacity) override;
    std::istream& read_constraint(std::istream& in) override;
    std::ostream& write_constraint(std::ostream& out) const override;
    const char* isA() const override { return "At Least"; }

  private:
    // Largest domain size over all label nodes of the problem (0 when there are none).
    static unsigned largest_domain_size(LabelTable VarAr, unsigned NumV);
};

#pragma once
#include "constraints/constraint.h"

// Forbids the label (var1, val1) together with (var2, val2). State is on1 + on2.
class BinaryC final : public Constraint {
  public:
    unsigned var1; // variable of the first label
    unsigned var2; // variable of the second label
    unsigned val1; // value of the first label
    unsigned val2; // value of the second label
    // The flags of its labels, 1 when on: kept in the node's entry
    unsigned on1() const { return states->entries[ordinal].on & 1u; }
    unsigned on2() const { return states->entries[ordinal].on >> 1; }
    void set_on(unsigned first, unsigned second) {
        NodeStates::keep(states->entries[ordinal].on,
                         static_cast<unsigned char>(first | second << 1));
    }
    unsigned char var_pos = 0; // variable cursor: 0 after var1 was given, 1 after var2

    // Note the argument order, label by label.
    BinaryC(unsigned var1, unsigned val1, unsigned var2, unsigned val2);

    void init_state(LabelTable VarAr) override;
    void update_state(LabelTable VarAr, unsigned var) override;
    void update_var_input(LabelTable VarAr, unsigned var) override;
    int error(int code, int, int, ...) override;
    void explain_violation(char* text, std::size_t capacity) override;
    unsigned get_first_var() override;
    unsigned get_next_var() override;
    unsigned get_first_val(unsigned var) override;
    unsigned get_next_val(unsigned var) override;
    unsigned get_violated_labels(LabelTable VarAr, stack<unsigned>& labels) override;
    std::istream& read_constraint(std::istream& in) override;
    std::ostream& write_constraint(std::ostream& out) const override;
    const char* isA() const override { return "Binary"; }
    NodeShape shape() const override { return NodeShape::Binary; }
};

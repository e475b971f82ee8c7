#pragma once
#include "constraints/constraint.h"

// At most `bound` of the node's variables may hold a value of `vals`.
// State: count - bound + 1 when count >= bound, else 0.
class AtMostC : public Constraint {
  public:
    unsigned* vars;       // the node's variables, in file order
    unsigned* vals;       // the counted values (an at-least node keeps the complement here)
    unsigned num_vars;    // number of variables, at least 1
    unsigned num_vals;    // number of counted values, at least 1
    unsigned bound;       // at most this many variables may hold a counted value
    unsigned count = 0;   // how many variables hold a counted value now
    signed char* var_on;  // per problem variable (NumV entries): holds a counted value now
    unsigned NumV;        // number of variables of the problem
    unsigned var_pos = 0; // variable cursor (position in vars)
    unsigned val_pos = 0; // value cursor (position in vals)

    // NumV is the number of variables of the problem (var_on has NumV entries).
    AtMostC(unsigned NumV, unsigned num_vars, unsigned num_vals, unsigned bound);
    ~AtMostC() override;
    AtMostC(const AtMostC&) = delete;
    AtMostC& operator=(const AtMostC&) = delete;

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
    // Reads the variables, then the values; a variable not below NumV is reported (error 1)
    // and fails the stream, so the node is never used with it.
    std::istream& read_constraint(std::istream& in) override;
    std::ostream& write_constraint(std::ostream& out) const override;
    const char* isA() const override { return "At Most"; }
    NodeShape shape() const override { return NodeShape::Cardinality; }

  protected:
    // 1 when var holds one of vals (tried in order, first hit wins).
    int holds_counted_value(LabelTable VarAr, unsigned var) const;
    // The state rule: count - bound + 1 when count >= bound, else 0.
    void set_state_from_count();
    // The error report shared by both cardinality kinds under the header ": <kind> constraint: ";
    // var is read by codes 0 and 1 only. Returns 1: every code is an error.
    int report_error(const char* kind, int code, int var) const;
    // Writes "{v,v,...,\b}" (each item followed by a comma, then a backspace).
    static void write_list(std::ostream& out, const unsigned* items, unsigned n);
};

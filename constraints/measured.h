// SPDX-License-Identifier: MIT
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "constraints/constraint.h"

// A node that keeps a whole constraint over a group of variables and measures how far it is
// from holding (its violation, a whole number, 0 when it holds). Its state is violation + 1
// while violated, else 0. Its input to a label is weight x the violation the node would have
// with that label on and the others as they are: within one variable the labels rank by the
// change the switch would bring, and the label that is on takes weight x the violation now,
// so a violated node always holds its labels down as the other kinds do.
//
// A flip only brings the node's own sums up to date; the inputs are computed when a variable
// takes its turn (update_var_input), in time proportional to its domain.
class MeasuredC : public Constraint {
  public:
    // Violations are cut here before they become a state or an input: state and the products
    // with the weight stay within 32 bits for the first learning steps.
    static constexpr unsigned long long MAX_VIOLATION = 1ull << 20;

    unsigned* vars = nullptr;    // the node's variables, distinct, in record order
    unsigned* sizes = nullptr;   // domain size of each, by position
    unsigned* current = nullptr; // the label on now, by position
    unsigned num_vars;

    ~MeasuredC() override;
    MeasuredC(const MeasuredC&) = delete;
    MeasuredC& operator=(const MeasuredC&) = delete;

    void init_state(LabelTable VarAr) override;
    void update_state(LabelTable VarAr, unsigned var) override;
    void update_var_input(LabelTable VarAr, unsigned var) override;
    int error(int code, int, int, ...) override;
    unsigned get_first_var() override;
    unsigned get_next_var() override;
    unsigned get_first_val(unsigned var) override;
    unsigned get_next_val(unsigned var) override;
    // The labels on now of the variables that take part in the violation (all by default).
    unsigned get_violated_labels(LabelTable VarAr, stack<unsigned>& labels) override;
    // The record is checked and handed over by the loader; nothing more is read.
    std::istream& read_constraint(std::istream& in) override { return in; }
    NodeShape shape() const override { return NodeShape::Measured; }

    // The node's violation now.
    virtual unsigned long long violation() const = 0;
    // The violation with the variable at position p holding label a, the others as they are.
    virtual unsigned long long violation_with(unsigned p, unsigned a) const = 0;
    // Position of var in the node; num_vars when it is not one of them.
    unsigned position_of(unsigned var) const;

    // What the node asks and how far it is from holding, in words, each variable called by
    // name(variable): "x1 + 2 x2 + x3 = 10 is 3 too high". explain_violation is this with
    // the variables by number ("x7").
    using VariableName = std::function<std::string(unsigned)>;
    virtual std::string explanation(const VariableName& name) const = 0;
    void explain_violation(char* text, std::size_t capacity) override;

  protected:
    MeasuredC(const std::vector<unsigned>& vars, const std::vector<unsigned>& sizes);
    // The node's own sums from current[] (all positions).
    virtual void recount() = 0;
    // Position p went from label `from` to label `to` (current[p] already holds `to`).
    virtual void moved(unsigned p, unsigned from, unsigned to) = 0;
    // Whether position p takes part in the violation now (get_violated_labels).
    virtual bool in_violation(unsigned) const { return true; }
    void set_state_from_violation();
    static unsigned capped(unsigned long long violation) {
        return static_cast<unsigned>(violation < MAX_VIOLATION ? violation : MAX_VIOLATION);
    }

  private:
    std::vector<std::pair<unsigned, unsigned>> by_var_; // (variable, position), sorted
    unsigned var_pos_ = 0;
    unsigned val_pos_ = 0;
};

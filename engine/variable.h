#pragma once
#include <iosfwd>

#include "engine/rand48.h"
#include "engine/solver_limits.h"

// The cluster of label nodes of one CSP variable: one label per value, exactly one on.
// Constraint nodes add (negative) input to the labels; `activate` switches on the label
// with the highest input, ties broken by the network's random source.
class Variable {
  public:
    // Largest domain size a variable record may give; larger records are refused unread.
    static constexpr unsigned MAX_DOMAIN_SIZE = solver_limits::MAX_DOMAIN_SIZE;

    // Labels
    unsigned domain_size = 0;    // number of values (labels); at least 1
    unsigned value = 0;          // the label that is on, below domain_size
    unsigned old_value = 0;      // the label that was on when activate was last entered
    int* input = nullptr;        // net input of each label since the last clear_input
    unsigned* firings = nullptr; // per label, activate calls after which it was on

    Variable() = default;
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;
    virtual ~Variable();

    // Random initial label, inputs and firings cleared; old_value is kept.
    virtual void init_state(Rand48& random);
    // Winner-take-all step. Result bit 1: best input negative; bit 2: the label changed.
    virtual unsigned activate(int sideways, Rand48& random);

    // Adds amount to a label's input (wrapping in 32 bits); label < domain_size.
    void update_input(unsigned label, int amount) {
        input[label] =
            static_cast<int>(static_cast<unsigned>(input[label]) + static_cast<unsigned>(amount));
    }
    void clear_input();
    // Gives the variable d labels: domain_size, and input and firings cleared.
    void allocate_labels(unsigned d);
    int on(unsigned label) const { return label == value ? 1 : 0; }
};

// Reads one variable record: the domain size, then that many numbers that are ignored.
// A size above MAX_DOMAIN_SIZE sets failbit with nothing allocated.
std::istream& operator>>(std::istream& in, Variable& v);
// Diagnostic form: " Domain Size:", " Value:", " Input: " and the inputs, width 3 each.
std::ostream& operator<<(std::ostream& out, const Variable& v);

#pragma once
#include <cstddef>
#include <iosfwd>

#include "engine/stack.h"

class Variable;

// How the network keeps a node up to date: a binary node and an illegal tuple watch labels,
// a cardinality node (at-most, at-least) watches whole variables.
enum class NodeShape : unsigned char { Binary, Tuple, Cardinality };

// Returned by every iteration operation of a constraint node when nothing is left.
constexpr unsigned END_MARK = 0xFFFFFFFFu;

// The label nodes of one network, indexed by variable number: a node reads its labels here.
// Each network passes its own, so several networks can live in one process.
using LabelTable = Variable* const*;

// A constraint node: watches a few labels, keeps a state (0 slack, 1 tight, k >= 2 violated
// by k - 1), sends weight-scaled negative input to the labels that would violate it (or keep
// it violated), names the labels of a violation and explains itself in a sentence.
class Constraint {
  public:
    // Fields shared by every kind
    Constraint* next = nullptr; // link of the network's intrusive list
    unsigned state = 0;         // 0 slack, 1 tight, k >= 2 violated by degree k - 1
    int weight = -1;            // -1 after init_state; only ever lowered by learning
    unsigned prev_state = 0;    // state at the start of the current cycle (main list only)
    unsigned firings = 0;       // cycles that ended with the node violated
    int show_connections = 0;   // 1: the network view draws lines to the node's labels

    // The network's own bookkeeping; the two fit where the fields above leave padding
    static constexpr unsigned NOT_LISTED = 0xFFFFFFFFu;
    unsigned ordinal = 0; // position in the network's list, counted from its first node
    unsigned violated_at = NOT_LISTED; // position in the network's set of violated nodes

    virtual ~Constraint() = default;

    // Network operations, on the labels of VarAr
    virtual void init_state(LabelTable VarAr) = 0; // weight -1, state from the labels on now
    virtual void update_state(LabelTable VarAr, unsigned var) = 0;     // var changed value
    virtual void update_var_input(LabelTable VarAr, unsigned var) = 0; // adds to var's inputs

    // Reports a problem with the node on stderr. Returns 1 for an error (the caller must give
    // up what it was doing), 0 for a warning. The two fixed ints are accepted and not read; the
    // first variadic argument, where a message needs one, is an int variable number.
    virtual int error(int code, int, int, ...) = 0;

    // Writes the sentence saying what the node forbids into text, NUL-terminated, cut so that
    // it never needs more than capacity bytes (capacity includes the NUL).
    virtual void explain_violation(char* text, std::size_t capacity) = 0;

    // Iteration (one cursor each per node: do not nest iterations over the same node)
    virtual unsigned get_first_var() = 0;
    virtual unsigned get_next_var() = 0; // END_MARK when all were given
    virtual unsigned get_first_val(unsigned var) = 0;
    virtual unsigned get_next_val(unsigned var) = 0; // END_MARK when all were given

    // Pushes the labels of the violation (variable, then value) and returns how many labels.
    virtual unsigned get_violated_labels(LabelTable VarAr, stack<unsigned>& labels) = 0;

    // File and text forms
    virtual std::istream& read_constraint(std::istream& in) = 0;
    virtual std::ostream& write_constraint(std::ostream& out) const = 0;
    virtual const char* isA() const = 0; // display name of the kind
    virtual NodeShape shape() const = 0;
};

std::istream& operator>>(std::istream& in, Constraint& c);
std::ostream& operator<<(std::ostream& out, const Constraint& c);

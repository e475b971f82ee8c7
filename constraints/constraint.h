#pragma once
#include <cstddef>
#include <iosfwd>

#include "constraints/node_states.h"
#include "engine/stack.h"

class Variable;

// How the network keeps a node up to date: a binary node and an illegal tuple watch labels,
// a cardinality node (at-most, at-least) watches whole variables, a measured node (linear,
// all-different) keeps its own sums and gives its inputs when a variable takes its turn.
enum class NodeShape : unsigned char { Binary, Tuple, Cardinality, Measured };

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
    // Fields shared by every kind; what changes as the network runs is in `states`
    Constraint* next = nullptr;   // link of the network's intrusive list
    NodeStates* states = nullptr; // the arrays that hold the node's entry (attach)
    int show_connections = 0;     // 1: the network view draws lines to the node's labels
    // The node's entry in states: for the network's list, its position in the list counted
    // from its first node; for an evolved node, the order it was made in.
    unsigned ordinal = 0;

    static constexpr unsigned NOT_LISTED = NodeStates::NOT_LISTED;

    // The node keeps entry `entry` of s from now on.
    void attach(NodeStates& s, unsigned entry) {
        states = &s;
        ordinal = entry;
    }

    // The node's entry. A node must be attached before any of these is used.
    NodeStates::Entry& entry() { return states->entries[ordinal]; }
    unsigned& state() {
        return states->entries[ordinal].state;
    } // 0 slack, 1 tight, k >= 2 violated
    unsigned state() const { return states->entries[ordinal].state; }
    unsigned& prev_state() { return states->entries[ordinal].prev_state; } // at the cycle's start
    unsigned prev_state() const { return states->entries[ordinal].prev_state; }
    unsigned& firings() { return states->firings[ordinal]; } // cycles that ended violated
    unsigned firings() const { return states->firings[ordinal]; }
    // -1 after init_state; only ever lowered by learning
    int weight() const { return ~states->entries[ordinal].not_weight; }
    void set_weight(int w) { NodeStates::keep(states->entries[ordinal].not_weight, ~w); }
    // Position in the network's set of violated nodes, NOT_LISTED when not in it
    unsigned violated_at() const { return states->listed[ordinal] - 1; }
    void set_violated_at(unsigned at) { NodeStates::keep(states->listed[ordinal], at + 1); }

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

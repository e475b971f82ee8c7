#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "constraints/constraint.h"

class VORIX;
class BinaryC;
class BaseIllegalC;
class AtMostC;
class EvIllegalC;

// What the network keeps up to date as labels flip and weights change, so that a cycle costs
// what changed plus one pass over the labels instead of a walk over every table:
// - the live input of every label: the sum that the update_var_input of every node on its
//   variable would give now (in 32-bit two's complement, so sums of deltas are exact);
// - the set of violated nodes of the network's list and the one of its evolved nodes;
// - the nodes whose state moved during the cycle, whose prev_state the next cycle brings up
//   to date.
// A flip visits only the nodes that watch one of the two labels it switches (binary and
// illegal nodes through per-label watch lists), the cardinality nodes of the variable and its
// evolved nodes; each node kind adds exactly the change of what it sends.
class LiveState {
  public:
    // Lifecycle: built once the tables are (load), recomputed from the node states after
    // initiate, released with the problem.
    void build(VORIX& net); // attaches the nodes to the network's node_states
    void reset(const VORIX& net);
    void clear();

    // The live inputs of variable v's labels.
    const int* inputs_of(unsigned v) const {
        return reinterpret_cast<const int*>(input_.data() + label_base_[v]);
    }

    // Variable v switched from label `from` to label `to`: every node on v brings its state up
    // to date, and what it sends changes by exactly the difference.
    void flip(VORIX& net, unsigned v, unsigned from, unsigned to);
    // Whether variable v is on a measured node, whose inputs are not kept here: the cycle then
    // adds them at v's turn (add_measured_inputs, into v's input array).
    bool measured_on(unsigned v) const { return measured_start_[v] != measured_start_[v + 1]; }
    void add_measured_inputs(VORIX& net, unsigned v);
    // A measured node of the list changed its state outside a flip (its bound was tightened)
    // from old_state.
    void measured_moved(Constraint& c, unsigned old_state);
    // Node c of the network's list is about to lose 1 of its weight.
    void lower_weight(const Constraint& c);
    // An evolved node was just made and put into the tables.
    void add_evolved(EvIllegalC& e);

    // prev_state = state for every node of the list whose state moved since the last call.
    void start_cycle(const VORIX& net);

    // The violated nodes (state 2 or more), in no particular order.
    const std::vector<Constraint*>& violated() const { return violated_; }
    const std::vector<Constraint*>& violated_evolved() const { return violated_evolved_; }

  private:
    // Per variable and label
    std::vector<unsigned> label_base_; // first label of each variable; N + 1 entries
    std::vector<unsigned> input_;      // live input per label, kept as unsigned to wrap
    // Per label: positions in its variable's table of the binary and illegal nodes of the
    // file that watch it, with the low bit set for illegal nodes
    std::vector<unsigned> watch_start_; // first entry of each label; labels + 1 entries
    // One entry per watcher: its position in the variable's table, shifted up one, with the
    // low bit set for an illegal node; for a binary node also its entry in the node states and
    // the label it sends to when the watched label flips (shifted up one, the low bit set
    // when the watched label is its second), so that a flip need not read the node.
    struct Watch {
        unsigned position;
        unsigned ordinal;
        unsigned other;
    };
    std::unique_ptr<Watch[]> watch_;
    // Per variable: positions in its table of the cardinality nodes on it
    std::vector<unsigned> card_start_; // N + 1 entries
    std::vector<unsigned> card_;
    // Per variable: positions in its table of the measured nodes on it
    std::vector<unsigned> measured_start_; // N + 1 entries
    std::vector<unsigned> measured_;
    // Node sets
    std::vector<Constraint*> violated_;         // of the network's list
    std::vector<Constraint*> violated_evolved_; // of the evolved nodes
    std::vector<unsigned> moved_; // entries of the list nodes whose state moved this cycle
    bool remember_all_ = true;    // every prev_state is stale (after initiate)
    bool moved_overflow_ = false; // moved_ was full: walk the list instead
    static constexpr std::size_t MOVED_ROOM = 8192;

    void add(unsigned v, unsigned value, unsigned amount) {
        input_[label_base_[v] + value] += amount;
    }
    unsigned domain(unsigned v) const { return label_base_[v + 1] - label_base_[v]; }

    void binary_flip(Constraint* c, NodeStates::Entry* entries, const Watch& watch, unsigned on);
    void tuple_flip(LabelTable VarAr, BaseIllegalC& c, unsigned v, bool evolved);
    void cardinality_flip(LabelTable VarAr, AtMostC& c, unsigned v);
    // Node c (entry `ordinal`) went from old_state to state; prev_state: at the cycle's start.
    [[gnu::always_inline]] void state_moved(Constraint& c, unsigned ordinal, unsigned old_state,
                                            unsigned state, unsigned prev_state, bool evolved);

    // Calls f(label index, own flag) for every label the node sends input to.
    template <class F> void each_label(const Constraint& c, F&& f) const;
};

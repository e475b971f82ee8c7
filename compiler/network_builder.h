// SPDX-License-Identifier: MIT
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/presolve.h"

// Why a constraint cannot be compiled within the limits (the message names it).
struct CompileRefusal {
    std::string message;
};
// A constraint that cannot hold at all once presolved (the model has no solution).
struct CompileInfeasible {
    std::string reason;
};

// "1234", or "3.4e+18" for figures too large to write out.
std::string figure_text(double n);

// Writes the nodes of a compiled problem within its limits. Variables are "slots": the
// presolved models' representatives first (numbered as in the model), then the auxiliary
// variables that compile() introduces. A slot becomes a variable of the problem the first time
// a node needs it, so a variable that no node uses is never written. A slot's label numbers
// follow its numbering: its own values, or a universe shared with the variables it is counted
// with (values of the universe outside its own values are then forbidden by an at-most node
// of bound 0 on that one variable, so that one value set serves every variable of a record).
class NetworkBuilder {
  public:
    NetworkBuilder(const FdModel& model, const Presolve& presolve, const CompileLimits& limits,
                   Compiled& out);

    // Slots
    int add_aux(std::vector<FdValue> values, const std::string& origin);
    const std::vector<FdValue>& values(int slot) const { return *values_[std::size_t(slot)]; }
    bool fixed(int slot) const { return values(slot).size() == 1; }
    void share_numbering(int slot, const std::vector<FdValue>* universe) {
        numbering_[std::size_t(slot)] = universe;
    }
    const std::vector<FdValue>& numbering(int slot) const { return *numbering_[std::size_t(slot)]; }
    bool in_problem(int slot) const { return csp_of_[std::size_t(slot)] >= 0; }
    // The constraint being compiled: a refusal while its variables are made names it.
    void compiling(const std::string& origin) { compiling_ = origin; }
    unsigned csp(int slot);                  // the problem's variable, made on first use
    unsigned label(int slot, FdValue value); // its value number; `value` is one of its values
    // The value number of the slot's value at `position` of values().
    unsigned label_at(int slot, std::size_t position) {
        if (numbering_[std::size_t(slot)] == values_[std::size_t(slot)])
            return static_cast<unsigned>(position);
        return label(slot, values(slot)[position]);
    }

    // Limits, checked before anything is built.
    void check_tuples(const std::string& origin, double tuples) const;
    void check_domain(const std::string& origin, std::size_t values) const;
    void reserve(const std::string& origin, double nodes, double bytes);
    // Refuses when `nodes` more would pass the limit, without counting them yet.
    void check_room(const std::string& origin, double nodes) const;

    // Nodes. Value numbers, not values.
    void forbid_pairs(const std::string& origin, int a, int b,
                      const std::vector<std::pair<unsigned, unsigned>>& pairs);
    void forbid_values(const std::string& origin, int slot, std::vector<unsigned> labels);
    void at_most(const std::string& origin, std::vector<unsigned> vars, std::vector<unsigned> vals,
                 unsigned bound);
    void at_least(const std::string& origin, std::vector<unsigned> vars, std::vector<unsigned> vals,
                  unsigned bound);
    void illegal(const std::string& origin, std::vector<std::vector<CspLabel>> records);

    // Native nodes (native_nodes.cpp): one node for the whole constraint.
    // sum of coefs[i] x (value of slots[i]) within range, by one or two linear nodes; false
    // (nothing built) when a coefficient, a value or the bound does not fit the record.
    bool linear_node(const std::string& origin, const std::vector<int>& slots,
                     const std::vector<FdWide>& coefs, FdWide lo, FdWide hi, bool has_excluded,
                     FdWide excluded);
    // The slots (distinct, sharing one numbering) hold pairwise different values.
    void all_different_node(const std::string& origin, const std::vector<int>& slots);
    // slots[1] = entries[value of slots[0] - base], an entry a constant (`slot` < 0) or the
    // slot at a position of slots (distinct, none fixed). The index's values without an entry
    // are forbidden. False (nothing built) when a value does not fit the record.
    struct ElementEntry {
        int position = -1; // in slots; -1: the constant
        FdValue constant = 0;
    };
    bool element_node(const std::string& origin, const std::vector<int>& slots, FdValue base,
                      const std::vector<ElementEntry>& entries);
    // result = min (max) of inputs (distinct slots, the result not among them, none fixed).
    bool min_max_node(const std::string& origin, int result, const std::vector<int>& inputs,
                      bool maximum);

    // The general route: the tuples of a small scope that break `holds` become nodes. Each
    // role is a slot; `boxes[i]`, when set, limits role i to the values that can break the
    // constraint (outside it the constraint holds). Roles on the same slot share its value.
    // Collected first, so that the caller can weigh them, then emitted.
    struct Violations {
        std::vector<int> slots;                   // distinct slots not fixed
        std::vector<std::vector<FdValue>> values; // per slot, the values enumerated
        std::vector<unsigned> flat; // violating tuples, slots.size() value positions each
        std::size_t count() const {
            return slots.empty() ? flat.size() : flat.size() / slots.size();
        }
        bool never = false; // no slot left and the constraint broken
    };
    Violations collect(const std::string& origin, const std::vector<int>& roles,
                       const std::vector<const std::vector<FdValue>*>& boxes,
                       const std::function<bool(const FdValue*)>& holds) const;
    void emit(const std::string& origin, const Violations& v);
    double nodes_of(const Violations& v) const;

    double nodes() const { return nodes_; }
    std::size_t slot_count() const { return values_.size(); }

  private:
    const CompileLimits& limits_;
    Compiled& out_;
    std::vector<const std::vector<FdValue>*> values_;
    std::vector<const std::vector<FdValue>*> numbering_;
    std::vector<std::string> names_;
    std::vector<long long> csp_of_;
    std::deque<std::vector<FdValue>> aux_values_;
    std::string compiling_;
    double nodes_ = 0;
    double bytes_ = 0;
};

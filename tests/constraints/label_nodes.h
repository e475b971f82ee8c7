#pragma once
#include <memory>
#include <vector>

#include "constraints/constraint.h"
#include "engine/variable.h"

// A hand-built set of label nodes with the given domain sizes; nodes read them through table().
class LabelNodes {
  public:
    explicit LabelNodes(const std::vector<unsigned>& domains) {
        for (unsigned d : domains) {
            auto v = std::make_unique<Variable>();
            v->domain_size = d;
            v->input = new int[d]();
            v->firings = new unsigned[d]();
            pointers_.push_back(v.get());
            owned_.push_back(std::move(v));
        }
    }

    LabelTable table() const { return pointers_.data(); }

    // Gives node an entry of its own in the nodes' states; returns it.
    template <class Node> Node& attach(Node& node) {
        states_.grow(next_entry_ + 1);
        node.attach(states_, next_entry_++);
        return node;
    }
    Variable& operator[](unsigned var) { return *pointers_[var]; }
    unsigned size() const { return static_cast<unsigned>(pointers_.size()); }

    void set(const std::vector<unsigned>& values) {
        for (unsigned v = 0; v < values.size(); v++)
            pointers_[v]->value = values[v];
    }

    // The input that node alone sends to the labels of var.
    std::vector<int> input_from(Constraint& node, unsigned var) {
        Variable& v = *pointers_[var];
        v.clear_input();
        node.update_var_input(table(), var);
        return std::vector<int>(v.input, v.input + v.domain_size);
    }

  private:
    NodeStates states_;
    unsigned next_entry_ = 0;
    std::vector<std::unique_ptr<Variable>> owned_;
    std::vector<Variable*> pointers_;
};

// Pops the whole stack into (variable, value) pairs in push order.
inline std::vector<std::pair<unsigned, unsigned>> drain(stack<unsigned>& labels) {
    std::vector<unsigned> flat;
    while (labels.size() > 0)
        flat.insert(flat.begin(), labels.pop());
    std::vector<std::pair<unsigned, unsigned>> pairs;
    for (std::size_t i = 0; i + 1 < flat.size(); i += 2)
        pairs.emplace_back(flat[i], flat[i + 1]);
    return pairs;
}

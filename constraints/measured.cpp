// SPDX-License-Identifier: MIT
#include "constraints/measured.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "constraints/wrap.h"
#include "engine/variable.h"

// The two lists run in parallel, one entry per position. The node owns copies of both, and current
// stays 0 until init_state reads the network.
MeasuredC::MeasuredC(const std::vector<unsigned>& variables,
                     const std::vector<unsigned>& domain_sizes)
    : num_vars(static_cast<unsigned>(variables.size())) {
    // At least one slot is allocated, since get_first_var reads vars[0] without looking at
    // num_vars.
    const std::size_t n = variables.empty() ? 1 : variables.size();
    vars = new unsigned[n]();
    sizes = new unsigned[n]();
    current = new unsigned[n]();
    std::copy(variables.begin(), variables.end(), vars);
    std::copy(domain_sizes.begin(), domain_sizes.end(), sizes);
    by_var_.reserve(variables.size());
    for (unsigned p = 0; p < num_vars; ++p)
        by_var_.emplace_back(vars[p], p);
    // Sorted by variable for the binary search in position_of: variables 7, 3, 5 give (3,1),
    // (5,2), (7,0).
    std::sort(by_var_.begin(), by_var_.end());
}

MeasuredC::~MeasuredC() {
    delete[] vars;
    delete[] sizes;
    delete[] current;
}

// Searching for (var, 0) lands on the lowest position of var, if it is there. Otherwise the result
// is num_vars, which callers test before indexing.
unsigned MeasuredC::position_of(unsigned var) const {
    auto at = std::lower_bound(by_var_.begin(), by_var_.end(), std::make_pair(var, 0u));
    return at != by_var_.end() && at->first == var ? at->second : num_vars;
}

// Adding 1 skips state 1, which means tight: a violation of 0 gives 0, of 1 gives 2, of 2 gives 3.
void MeasuredC::set_state_from_violation() {
    const unsigned long long v = violation();
    NodeStates::keep(state(), v ? capped(v) + 1 : 0u);
}

// The order matters: recount reads current, and the state is then computed from what recount left.
// A node that starts out violated begins with one firing.
void MeasuredC::init_state(LabelTable VarAr) {
    for (unsigned p = 0; p < num_vars; ++p)
        current[p] = VarAr[vars[p]]->value;
    recount();
    set_state_from_violation();
    set_weight(-1);
    NodeStates::keep(firings(), state() > 1 ? 1u : 0u);
}

// Only the moved variable's share of the sums changes.
void MeasuredC::update_state(LabelTable VarAr, unsigned var) {
    const unsigned p = position_of(var);
    if (p == num_vars) return;
    const unsigned from = current[p], to = VarAr[var]->value;
    if (from == to) return;
    // The new label goes in before the state is computed, because a violation may be read straight
    // from current; moved receives the old label as an argument.
    current[p] = to;
    moved(p, from, to);
    set_state_from_violation();
}

void MeasuredC::update_var_input(LabelTable VarAr, unsigned var) {
    const unsigned p = position_of(var);
    if (p == num_vars) return;
    Variable* v = VarAr[var];
    const int w = weight();
    for (unsigned a = 0; a < sizes[p]; ++a) {
        // Asks what the violation would be if var alone took label a. The label now on is tried
        // too, so it is pushed down while the node is violated; a label that would satisfy the
        // node gets nothing.
        const unsigned long long after = violation_with(p, a);
        if (after) v->update_input(a, wrapped_product(capped(after), w));
    }
}

int MeasuredC::error(int code, int, int, ...) {
    std::cerr << "\n: " << isA() << " constraint: error...\n";
    if (code == 2) std::cerr << "No variables in constraint\n";
    return 1;
}

unsigned MeasuredC::get_first_var() {
    var_pos_ = 0;
    return vars[0];
}

unsigned MeasuredC::get_next_var() {
    // The cursor does not move at the end, so further calls keep returning END_MARK.
    if (var_pos_ + 1 >= num_vars) return END_MARK;
    return vars[++var_pos_];
}

// The node reads every label of its variables.
unsigned MeasuredC::get_first_val(unsigned) {
    val_pos_ = 0;
    return 0;
}

// One label cursor serves all variables, so get_first_val must be called again before moving on to
// another variable.
unsigned MeasuredC::get_next_val(unsigned var) {
    const unsigned p = position_of(var);
    if (p == num_vars || val_pos_ + 1 >= sizes[p]) return END_MARK;
    return ++val_pos_;
}

// An evolved node needs a label at least: when no variable alone could bring the node closer,
// the whole compound label it is stuck in is named.
unsigned MeasuredC::get_violated_labels(LabelTable, stack<unsigned>& labels) {
    // A first pass is needed because the choice between some labels and all of them depends on
    // every position. Labels come from current, so update_state must have seen the latest flips.
    bool any = false;
    for (unsigned p = 0; p < num_vars && !any; ++p)
        any = in_violation(p);
    unsigned pushed = 0;
    for (unsigned p = 0; p < num_vars; ++p) {
        if (any && !in_violation(p)) continue;
        // Variable before value: EvIllegalC pops them in the reverse order.
        labels.push(vars[p]);
        labels.push(current[p]);
        ++pushed;
    }
    return pushed;
}

void MeasuredC::explain_violation(char* text, std::size_t capacity) {
    if (capacity == 0) return;
    const std::string words = explanation([](unsigned var) { return "x" + std::to_string(var); });
    // One byte is held back for the NUL: capacity 5 cuts "x1 + x2 = 3" to "x1 +".
    const std::size_t n = std::min(words.size(), capacity - 1);
    std::memcpy(text, words.data(), n);
    text[n] = '\0';
}

#include "constraints/binary.h"

#include <istream>
#include <ostream>

#include "constraints/text_builder.h"
#include "engine/variable.h"

BinaryC::BinaryC(unsigned var1, unsigned val1, unsigned var2, unsigned val2)
    : var1(var1), var2(var2), val1(val1), val2(val2) {}

// Writes only what changes, so a node whose labels are off leaves its entry's pages alone.
void BinaryC::init_state(LabelTable VarAr) {
    const unsigned first = static_cast<unsigned>(VarAr[var1]->on(val1));
    const unsigned second = static_cast<unsigned>(VarAr[var2]->on(val2));
    set_on(first, second);
    const unsigned now = first + second;
    NodeStates::keep(state(), now);
    set_weight(-1);
    NodeStates::keep(firings(), now > 1 ? 1u : 0u);
}

void BinaryC::update_state(LabelTable VarAr, unsigned var) {
    unsigned first = on1(), second = on2();
    if (var == var1)
        first = static_cast<unsigned>(VarAr[var1]->on(val1));
    else if (var == var2)
        second = static_cast<unsigned>(VarAr[var2]->on(val2));
    set_on(first, second);
    state() = first + second;
}

// The flags are 0 or 1, so the amount is the weight itself.
void BinaryC::update_var_input(LabelTable VarAr, unsigned var) {
    if (var == var1) {
        if (on2()) VarAr[var]->update_input(val1, weight());
    } else if (var == var2) {
        if (on1()) VarAr[var]->update_input(val2, weight());
    }
}

// No part of the system raises an error for a binary node: any code is an error, unreported.
int BinaryC::error(int, int, int, ...) {
    return 1;
}

void BinaryC::explain_violation(char* text, std::size_t capacity) {
    TextBuilder out(text, capacity);
    out.append("The compound label (<%d,%d><%d,%d>) is illegal", static_cast<int>(var1),
               static_cast<int>(val1), static_cast<int>(var2), static_cast<int>(val2));
}

unsigned BinaryC::get_first_var() {
    var_pos = 0;
    return var1;
}

unsigned BinaryC::get_next_var() {
    if (var_pos == 1) return END_MARK;
    var_pos = 1;
    return var2;
}

unsigned BinaryC::get_first_val(unsigned var) {
    return var == var1 ? val1 : val2;
}

unsigned BinaryC::get_next_val(unsigned) {
    return END_MARK;
}

unsigned BinaryC::get_violated_labels(LabelTable, stack<unsigned>& labels) {
    if (state() != 2) return 0;
    labels.push(var1);
    labels.push(val1);
    labels.push(var2);
    labels.push(val2);
    return 2;
}

// The loader parses binary records in full and passes every number to the constructor.
std::istream& BinaryC::read_constraint(std::istream& in) {
    return in;
}

std::ostream& BinaryC::write_constraint(std::ostream& out) const {
    return out << "binary constraint: {<" << var1 << ',' << val1 << ">,<" << var2 << ',' << val2
               << ">}\n";
}

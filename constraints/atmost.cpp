/*
 * Tracks how many of a node's variables hold a counted value and turns the excess over the bound
 * into weighted input for the labels concerned. init_state must run first: it fills the
 * per-variable flags and the count, which update_state then corrects one variable at a time.
 * update_var_input reads the resulting state and flag without scanning the other variables. The
 * cursors, violated labels and text output serve callers that inspect or report the node.
 */
#include "constraints/atmost.h"

#include <cstdarg>
#include <iostream>

#include "constraints/text_builder.h"
#include "constraints/wrap.h"
#include "engine/variable.h"

// Each array has at least one zeroed element, so the cursors can read position 0 even for an empty
// list. var_on is indexed by problem variable number, not by position in vars.
AtMostC::AtMostC(unsigned NumV, unsigned num_vars, unsigned num_vals, unsigned bound)
    : vars(new unsigned[num_vars > 0 ? num_vars : 1]()),
      vals(new unsigned[num_vals > 0 ? num_vals : 1]()), num_vars(num_vars), num_vals(num_vals),
      bound(bound), var_on(new signed char[NumV > 0 ? NumV : 1]()), NumV(NumV) {}

AtMostC::~AtMostC() {
    delete[] vars;
    delete[] vals;
    delete[] var_on;
}

int AtMostC::holds_counted_value(LabelTable VarAr, unsigned var) const {
    const Variable* v = VarAr[var];
    for (unsigned i = 0; i < num_vals; i++)
        if (v->on(vals[i])) return 1;
    return 0;
}

void AtMostC::set_state_from_count() {
    // With bound 2, counts 1, 2 and 3 give states 0, 1 and 2: 1 means the bound is just reached,
    // above 1 means it is exceeded.
    NodeStates::keep(state(), count >= bound ? count - bound + 1 : 0);
}

void AtMostC::init_state(LabelTable VarAr) {
    count = 0;
    for (unsigned i = 0; i < num_vars; i++) {
        int flag = holds_counted_value(VarAr, vars[i]);
        count += static_cast<unsigned>(flag);
        var_on[vars[i]] = static_cast<signed char>(flag);
    }
    set_state_from_count();
    set_weight(-1);
    // Derived from the state, so it must follow set_state_from_count; a node that starts out
    // violated begins with one firing.
    NodeStates::keep(firings(), state() > 1 ? 1u : 0u);
}

// Corrects the count by the one flag that changed; nothing is recounted.
void AtMostC::update_state(LabelTable VarAr, unsigned var) {
    int flag = holds_counted_value(VarAr, var);
    // The old flag is subtracted here, so var_on may only be overwritten afterwards.
    count = count - static_cast<unsigned>(var_on[var]) + static_cast<unsigned>(flag);
    set_state_from_count();
    var_on[var] = static_cast<signed char>(flag);
}

// d is how far the count would exceed the bound if var held a counted value while the
// others stay. Values beyond var's domain (an at-least complement over mixed domain sizes)
// name no label and are skipped.
void AtMostC::update_var_input(LabelTable VarAr, unsigned var) {
    // With bound 2 and count 3, a variable holding a counted value gets d = 2 - 1 = 1, and one
    // without gets 2. State 0 with the flag set wraps in unsigned arithmetic and becomes -1 in the
    // cast, so it returns below.
    int d = static_cast<int>(state() - static_cast<unsigned>(var_on[var]));
    if (d <= 0) return;
    Variable* v = VarAr[var];
    int amount = wrapped_product(static_cast<unsigned>(d), weight());
    for (unsigned i = 0; i < num_vals; i++)
        if (vals[i] < v->domain_size) v->update_input(vals[i], amount);
}

int AtMostC::error(int code, int, int unread, ...) {
    std::va_list args;
    va_start(args, unread);
    // Only codes 0 and 1 come with a variable argument; reading one that was not passed would be
    // undefined behaviour.
    int var = code == 0 || code == 1 ? va_arg(args, int) : 0;
    va_end(args);
    return report_error("AtMost", code, var);
}

int AtMostC::report_error(const char* kind, int code, int var) const {
    if (code < 0 || code > 3) return 1;
    std::cerr << "\n: " << kind << " constraint: error...\n";
    switch (code) {
    case 0:
        std::cerr << "Variable " << var << " not found in constraint:\n";
        break;
    case 1:
        std::cerr << "Undeclared variable " << var << " in constraint:\n";
        break;
    case 2:
        std::cerr << "No variables in constraint\n";
        return 1;
    case 3:
        std::cerr << "No values in constraint\n";
        return 1;
    }
    // Reached by codes 0 and 1 only, whose messages end in a colon; the virtual call prints the
    // derived node's own form.
    write_constraint(std::cerr);
    return 1;
}

void AtMostC::explain_violation(char* text, std::size_t capacity) {
    TextBuilder out(text, capacity);
    out.append("At most %d out of %d variables ", static_cast<int>(bound),
               static_cast<int>(num_vars));
    for (unsigned i = 0; i < num_vars; i++)
        out.append("%d,", static_cast<int>(vars[i]));
    out.append(" can take values from the set S={ ");
    for (unsigned i = 0; i < num_vals; i++)
        out.append("%d,", static_cast<int>(vals[i]));
    out.append(" }.");
}

unsigned AtMostC::get_first_var() {
    var_pos = 0;
    return vars[0];
}

unsigned AtMostC::get_next_var() {
    // The cursor stays put at the end, so further calls keep returning END_MARK until
    // get_first_var resets it.
    if (var_pos + 1 >= num_vars) return END_MARK;
    return vars[++var_pos];
}

unsigned AtMostC::get_first_val(unsigned) {
    val_pos = 0;
    return vals[0];
}

unsigned AtMostC::get_next_val(unsigned) {
    if (val_pos + 1 >= num_vals) return END_MARK;
    return vals[++val_pos];
}

// Every variable holding a counted value is named, not only the surplus ones.
unsigned AtMostC::get_violated_labels(LabelTable VarAr, stack<unsigned>& labels) {
    unsigned pushed = 0;
    for (unsigned i = 0; i < num_vars; i++) {
        const Variable* v = VarAr[vars[i]];
        for (unsigned j = 0; j < num_vals; j++) {
            if (v->on(vals[j])) {
                labels.push(vars[i]);
                labels.push(vals[j]);
                pushed++;
                // One value per variable is enough, so pushed counts variable and value pairs,
                // half the number of entries put on the stack.
                break;
            }
        }
    }
    return pushed;
}

// A variable number not below NumV would index past var_on: the node reports it and fails
// the stream, so the loader rejects the file instead of building the node.
std::istream& AtMostC::read_constraint(std::istream& in) {
    unsigned read_vars = 0;
    while (read_vars < num_vars && in >> vars[read_vars])
        read_vars++;
    for (unsigned i = 0; i < num_vals && in >> vals[i]; i++) {
    }
    bool undeclared = false;
    unsigned last_undeclared = 0;
    // Checks only the numbers actually read; if several are out of range, the last one is
    // reported.
    for (unsigned i = 0; i < read_vars; i++) {
        if (vars[i] >= NumV) {
            undeclared = true;
            last_undeclared = vars[i];
        }
    }
    if (undeclared) {
        error(1, 61, 1, static_cast<int>(last_undeclared));
        in.setstate(std::ios::failbit);
    }
    return in;
}

void AtMostC::write_list(std::ostream& out, const unsigned* items, unsigned n) {
    out << '{';
    for (unsigned i = 0; i < n; i++)
        out << items[i] << ',';
    // The backspace is a real character in the output: a terminal draws the brace over the last
    // comma, while a file keeps both.
    out << "\b}";
}

std::ostream& AtMostC::write_constraint(std::ostream& out) const {
    out << "atmost(" << bound << ',';
    write_list(out, vars, num_vars);
    out << ',';
    write_list(out, vals, num_vals);
    return out << ")\n";
}

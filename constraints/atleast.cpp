#include "constraints/atleast.h"

#include <cstdarg>
#include <iostream>

#include "constraints/text_builder.h"
#include "engine/variable.h"

unsigned AtLeastC::largest_domain_size(LabelTable VarAr, unsigned NumV) {
    int largest = 0;
    for (unsigned v = 0; v < NumV; v++) {
        int d = static_cast<int>(VarAr[v]->domain_size);
        if (d > largest) largest = d;
    }
    return static_cast<unsigned>(largest);
}

// At least `least` of n variables hold a value of S exactly when at most n - least hold a
// value outside S: the at-most part counts the complement.
AtLeastC::AtLeastC(LabelTable VarAr, unsigned NumV, unsigned num_vars, unsigned num_set_vals,
                   unsigned least)
    : AtMostC(NumV, num_vars, largest_domain_size(VarAr, NumV) - num_set_vals, num_vars - least),
      set_vals(new unsigned[num_set_vals > 0 ? num_set_vals : 1]()), num_set_vals(num_set_vals),
      least(least) {}

AtLeastC::~AtLeastC() {
    delete[] set_vals;
}

int AtLeastC::error(int code, int, int unread, ...) {
    std::va_list args;
    va_start(args, unread);
    int var = code == 0 || code == 1 ? va_arg(args, int) : 0;
    va_end(args);
    return report_error("AtLeast", code, var);
}

void AtLeastC::explain_violation(char* text, std::size_t capacity) {
    TextBuilder out(text, capacity);
    out.append("At least %d out of %d variables ", static_cast<int>(least),
               static_cast<int>(num_vars));
    for (unsigned i = 0; i < num_vars; i++)
        out.append("%d,", static_cast<int>(vars[i]));
    out.append(" must take values from the set S={ ");
    for (unsigned i = 0; i < num_set_vals; i++)
        out.append("%d,", static_cast<int>(set_vals[i]));
    out.append(" }.");
}

// Reads the variables and S, then keeps the complement of S in ascending order as the
// counted values. The loader checks the variable numbers.
std::istream& AtLeastC::read_constraint(std::istream& in) {
    for (unsigned i = 0; i < num_vars && in >> vars[i]; i++) {
    }
    for (unsigned i = 0; i < num_set_vals && in >> set_vals[i]; i++) {
    }
    unsigned largest = num_vals + num_set_vals;
    unsigned filled = 0;
    for (unsigned a = 0; a < largest && filled < num_vals; a++) {
        bool in_set = false;
        for (unsigned i = 0; i < num_set_vals; i++)
            if (set_vals[i] == a) in_set = true;
        if (!in_set) vals[filled++] = a;
    }
    return in;
}

std::ostream& AtLeastC::write_constraint(std::ostream& out) const {
    out << "AtLeast(" << least << ',';
    write_list(out, vars, num_vars);
    out << ',';
    write_list(out, set_vals, num_set_vals);
    out << ") = AtMost(" << bound << ',';
    write_list(out, vars, num_vars);
    out << ',';
    write_list(out, vals, num_vals);
    return out << ")\n";
}

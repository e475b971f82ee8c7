#include "constraints/constraint.h"

#include <istream>
#include <ostream>

unsigned Constraint::NumV = 0;
Variable** Constraint::VarAr = nullptr;

void Constraint::init_static(unsigned num_vars, Variable** vars) {
    NumV = num_vars;
    VarAr = vars;
}

std::istream& operator>>(std::istream& in, Constraint& c) { return c.read_constraint(in); }

std::ostream& operator<<(std::ostream& out, const Constraint& c) {
    return c.write_constraint(out);
}

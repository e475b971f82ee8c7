/*
 * Forwards stream operators to the node's virtual read and write, so each kind keeps its own text
 * form.
 */
#include "constraints/constraint.h"

#include <istream>
#include <ostream>

std::istream& operator>>(std::istream& in, Constraint& c) {
    return c.read_constraint(in);
}

std::ostream& operator<<(std::ostream& out, const Constraint& c) {
    return c.write_constraint(out);
}

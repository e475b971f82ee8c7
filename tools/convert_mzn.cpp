/*
 * Writes a CSP as the text of a MiniZinc model and turns a string of labels into value numbers.
 * The two public functions share no state, but a caller that wants a solution fixed in the model
 * parses it first, since the writer indexes it by variable without testing its length. The helpers
 * each emit one whole constraint line, so a record of the problem becomes one or more lines, in
 * the order of the writer's loops.
 */
#include "tools/convert_mzn.h"

#include <ostream>
#include <sstream>

namespace {

void write_forbidden(std::ostream& out, CspLabel a, CspLabel b) {
    out << "constraint not (x[" << a.var << "] = " << a.val << " /\\ x[" << b.var << "] = " << b.val
        << ");\n";
}

// The relation is pasted in before the bound, so one text serves both kinds of record: values 0
// and 2, variables 1 and 4, "<=" and bound 1 give "constraint sum([bool2int(x[i] in {0, 2}) | i in
// [1, 4]]) <= 1;".
void write_cardinality(std::ostream& out, const CspProblem::Cardinality& c, const char* relation) {
    out << "constraint sum([bool2int(x[i] in {";
    for (std::size_t k = 0; k < c.vals.size(); ++k)
        out << (k ? ", " : "") << c.vals[k];
    out << "}) | i in [";
    for (std::size_t k = 0; k < c.vars.size(); ++k)
        out << (k ? ", " : "") << c.vars[k];
    out << "]]) " << relation << ' ' << c.bound << ";\n";
}

} // namespace

void write_minizinc(std::ostream& out, const CspProblem& p, const std::string& source,
                    const std::vector<unsigned>* solution) {
    const std::size_t n = p.domains.size();
    out << "% " << source << " as a MiniZinc model (written by cspconv)\n";
    out << "int: n = " << n << ";\n";
    // Without variables there is no array to declare and no largest domain to take one from.
    if (n == 0) {
        out << "solve satisfy;\n";
        return;
    }
    out << "array[0..n-1] of var 0.." << p.largest_domain() - 1 << ": x;\n";
    // The array has one range for all variables, so smaller domains are cut here: sizes 3 and 2
    // declare 0..2 and add "x[1] <= 1".
    for (std::size_t i = 0; i < n; ++i)
        if (p.domains[i] < p.largest_domain())
            out << "constraint x[" << i << "] <= " << p.domains[i] - 1 << ";\n";
    for (const CspProblem::Matrix& m : p.matrices) {
        // The matrix is stored row by row with d2 entries a row: for d2 = 3, the pair (1, 2) is
        // entry 1 * 3 + 2 = 5.
        const unsigned d2 = p.domains[m.second];
        for (unsigned a = 0; a < p.domains[m.first]; ++a)
            for (unsigned b = 0; b < d2; ++b)
                if (!m.allowed[a * d2 + b]) write_forbidden(out, {m.first, a}, {m.second, b});
    }
    for (const auto& pair : p.pairs)
        write_forbidden(out, pair.first, pair.second);
    for (const CspProblem::Cardinality& c : p.at_most)
        write_cardinality(out, c, "<=");
    for (const CspProblem::Cardinality& c : p.at_least)
        write_cardinality(out, c, ">=");
    for (const std::vector<CspLabel>& labels : p.illegal) {
        out << "constraint not (";
        for (std::size_t k = 0; k < labels.size(); ++k)
            out << (k ? " /\\ " : "") << "x[" << labels[k].var << "] = " << labels[k].val;
        out << ");\n";
    }
    if (solution) {
        out << "% the solution to check\n";
        for (std::size_t i = 0; i < n; ++i)
            out << "constraint x[" << i << "] = " << (*solution)[i] << ";\n";
    }
    out << "solve satisfy;\n";
    out << "output [\"labels=\", join(\" \", [show(x[i]) | i in 0..n-1]), \"\\n\"];\n";
}

bool parse_solution(const std::string& text, const CspProblem& p, std::vector<unsigned>& out,
                    std::string& error) {
    out.clear();
    std::istringstream in(text);
    for (std::string token; in >> token;) {
        // Nine digits at most keep both stoul and the cast from overflowing; a sign fails the
        // digit test.
        if (token.find_first_not_of("0123456789") != std::string::npos || token.size() > 9) {
            error = "label \"" + token + "\" is not a value number";
            return false;
        }
        out.push_back(static_cast<unsigned>(std::stoul(token)));
    }
    // This comes before the range check, which uses each label's position as an index into the
    // domains.
    if (out.size() != p.domains.size()) {
        error = "the problem has " + std::to_string(p.domains.size()) + " variables, but " +
                std::to_string(out.size()) + " labels were given";
        return false;
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] >= p.domains[i]) {
            error = "label " + std::to_string(out[i]) + " of variable " + std::to_string(i) +
                    " is outside its domain of " + std::to_string(p.domains[i]);
            return false;
        }
    return true;
}

/*
 * Writes a problem as CSP text and reads such text back. write_csp emits the header, then the
 * records kind by kind, where a section opens with a variable index for a matrix or with a code
 * from 9000 up for the rest. Reading gathers the whole stream in memory, hands it to
 * read_csp_problem and turns a failure into a one-line message. The writers keep no state and
 * check nothing: they rely on indexes and table sizes that agree with the domains.
 */
#include "support/csp_problem.h"

#include "engine/csp_reader.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace {

constexpr unsigned FIRST_CODE = 9000; // a matrix section can be opened only below this

void write_header(std::ostream& out, const CspProblem& p) {
    const std::size_t n = p.domains.size();
    const unsigned k = p.largest_domain();
    out << n << ' ' << k << "\n\n";
    for (unsigned d : p.domains) {
        out << d << ' ';
        for (unsigned a = 0; a < d; ++a)
            out << a << ' ';
        out << '\n';
    }
    out << '\n';
    for (std::size_t i = 0; i < n; ++i)
        out << "0\n";
    out << '\n';
    // These rows are k wide even for a variable with a smaller domain: with domains of 2 and 3
    // values, both rows hold three zeros.
    for (std::size_t i = 0; i < n; ++i) {
        for (unsigned a = 0; a < k; ++a)
            out << "0 ";
        out << '\n';
    }
    out << '\n';
}

// The table is stored by rows of the first variable, so a * d2 + b finds an entry in all three
// forms below: with d2 = 3, the pair (1, 2) is entry 5.
void write_matrix(std::ostream& out, const CspProblem& p, const CspProblem::Matrix& m) {
    const unsigned d1 = p.domains[m.first], d2 = p.domains[m.second];
    if (m.first < FIRST_CODE) {
        out << m.first << ' ' << m.second << '\n';
        for (unsigned a = 0; a < d1; ++a) {
            for (unsigned b = 0; b < d2; ++b)
                out << ' ' << int(m.allowed[a * d2 + b]);
            out << '\n';
        }
    } else if (m.second < FIRST_CODE) {
        // Naming the second variable first lets the section open with a number below the codes.
        // The loops swap as well, so a line now holds one value of the second variable.
        out << m.second << ' ' << m.first << '\n';
        for (unsigned b = 0; b < d2; ++b) {
            for (unsigned a = 0; a < d1; ++a)
                out << ' ' << int(m.allowed[a * d2 + b]);
            out << '\n';
        }
    } else {
        // Neither index can open a section here, so each forbidden pair becomes a record of its
        // own. A matrix that allows every pair writes nothing.
        for (unsigned a = 0; a < d1; ++a)
            for (unsigned b = 0; b < d2; ++b)
                if (!m.allowed[a * d2 + b])
                    out << "9000 " << m.first << ' ' << a << ' ' << m.second << ' ' << b << '\n';
    }
}

// At-most and at-least records share this layout and differ in the code alone. Both counts come
// first, so the two lists after them can be split without a marker.
void write_cardinality(std::ostream& out, unsigned code, const CspProblem::Cardinality& c) {
    out << code << ' ' << c.vars.size() << ' ' << c.vals.size() << ' ' << c.bound << '\n';
    for (unsigned v : c.vars)
        out << v << ' ';
    out << '\n';
    for (unsigned a : c.vals)
        out << a << ' ';
    out << '\n';
}

// 9030 n relation bound, then one line per term: variable, coefficient, its labels' values.
void write_linear(std::ostream& out, const CspProblem::Linear& l) {
    out << "9030 " << l.terms.size() << ' ' << unsigned(l.relation) << ' ' << l.bound << '\n';
    for (const CspProblem::Linear::Term& t : l.terms) {
        out << t.var << ' ' << t.coefficient;
        for (int x : t.values)
            out << ' ' << x;
        out << '\n';
    }
}

void write_all_different(std::ostream& out, const std::vector<unsigned>& vars) {
    out << "9040 " << vars.size() << '\n';
    for (unsigned v : vars)
        out << v << ' ';
    out << '\n';
}

void write_valued(std::ostream& out, const std::vector<CspProblem::Valued>& vars) {
    // No count is written: the length of a line rests on x.values alone.
    for (const CspProblem::Valued& x : vars) {
        out << x.var;
        for (int v : x.values)
            out << ' ' << v;
        out << '\n';
    }
}

// 9060 m n base, a line per variable (index, result, the array's), then the entries.
void write_element(std::ostream& out, const CspProblem::Element& e) {
    out << "9060 " << e.vars.size() << ' ' << e.entries.size() << ' ' << e.base << '\n';
    write_valued(out, e.vars);
    // An entry takes two numbers, a flag (1 for a variable, 0 for a constant) and the value, and
    // the entries share one line.
    for (const CspProblem::Element::Entry& entry : e.entries)
        out << (entry.variable ? 1 : 0) << ' ' << entry.value << ' ';
    out << '\n';
}

void write_min_max(std::ostream& out, const CspProblem::MinMax& m) {
    out << "9070 " << m.vars.size() << ' ' << (m.maximum ? 1 : 0) << '\n';
    write_valued(out, m.vars);
}

} // namespace

void write_csp(std::ostream& out, const CspProblem& p) {
    write_header(out, p);
    for (const CspProblem::Matrix& m : p.matrices)
        write_matrix(out, p, m);
    for (const auto& pair : p.pairs)
        out << "9000 " << pair.first.var << ' ' << pair.first.val << ' ' << pair.second.var << ' '
            << pair.second.val << '\n';
    for (const std::vector<CspLabel>& labels : p.illegal) {
        out << "9050 " << labels.size() << '\n';
        for (const CspLabel& l : labels)
            out << l.var << ' ' << l.val << '\n';
    }
    for (const CspProblem::Cardinality& c : p.at_most)
        write_cardinality(out, 9010, c);
    for (const CspProblem::Cardinality& c : p.at_least)
        write_cardinality(out, 9020, c);
    for (const CspProblem::Linear& l : p.linear)
        write_linear(out, l);
    for (const std::vector<unsigned>& vars : p.all_different)
        write_all_different(out, vars);
    for (const CspProblem::Element& e : p.element)
        write_element(out, e);
    for (const CspProblem::MinMax& m : p.min_max)
        write_min_max(out, m);
    out << "9999\n";
}

bool read_csp_text(std::istream& in, const std::string& source, CspProblem& p, std::string& error) {
    // Read whole first, up to the memory limit, then by the network's own reader.
    const unsigned long long limit = default_load_memory_limit();
    std::string bytes;
    char piece[1 << 16];
    // The last, short read fails the stream yet still delivers bytes, so gcount() keeps the loop
    // going for that piece; the read after it delivers none and ends the loop.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        bytes.append(piece, static_cast<std::size_t>(in.gcount()));
        // Checked after each piece of 64 KiB, so an endless stream is refused with at most one
        // piece held beyond the limit.
        if (bytes.size() > limit) {
            error = source + ":1: the input is larger than the memory limit (" +
                    std::to_string(limit) + " bytes)";
            return false;
        }
    }
    CspReadError failure;
    if (read_csp_problem(bytes.data(), bytes.size(), limit, p, failure)) return true;
    error = source + ":" + std::to_string(failure.line) + ": " + failure.reason;
    return false;
}

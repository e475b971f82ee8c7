#include "support/csp_problem.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

unsigned CspProblem::largest_domain() const {
    unsigned d = 0;
    for (unsigned s : domains)
        d = std::max(d, s);
    return d;
}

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
    for (std::size_t i = 0; i < n; ++i) {
        for (unsigned a = 0; a < k; ++a)
            out << "0 ";
        out << '\n';
    }
    out << '\n';
}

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
        out << m.second << ' ' << m.first << '\n';
        for (unsigned b = 0; b < d2; ++b) {
            for (unsigned a = 0; a < d1; ++a)
                out << ' ' << int(m.allowed[a * d2 + b]);
            out << '\n';
        }
    } else {
        for (unsigned a = 0; a < d1; ++a)
            for (unsigned b = 0; b < d2; ++b)
                if (!m.allowed[a * d2 + b])
                    out << "9000 " << m.first << ' ' << a << ' ' << m.second << ' ' << b << '\n';
    }
}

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

// Whitespace-separated numbers with the line they stand on.
class NumberReader {
  public:
    explicit NumberReader(std::istream& in) : in_(in) {}
    unsigned line() const { return line_; }
    bool at_end() const { return at_end_; }
    unsigned last_line() const { return last_line_; }

    // The next token as a whole number; false at the end or on a token that is not one.
    bool next(long long& v) {
        int c;
        while ((c = in_.get()) != EOF && std::isspace(c))
            if (c == '\n') ++line_;
        if (c == EOF) return (at_end_ = true, false);
        last_line_ = line_;
        std::string token(1, static_cast<char>(c));
        while ((c = in_.peek()) != EOF && !std::isspace(c))
            token += static_cast<char>(in_.get());
        std::size_t used = 0;
        try {
            v = std::stoll(token, &used);
        } catch (...) {
            return false;
        }
        return used == token.size();
    }
    // Skips one token whatever it holds; false at the end.
    bool skip() {
        int c;
        while ((c = in_.get()) != EOF && std::isspace(c))
            if (c == '\n') ++line_;
        if (c == EOF) return (at_end_ = true, false);
        last_line_ = line_;
        while ((c = in_.peek()) != EOF && !std::isspace(c))
            in_.get();
        return true;
    }
    void skip_line() {
        int c;
        while ((c = in_.get()) != EOF && c != '\n') {
        }
        ++line_;
    }

  private:
    std::istream& in_;
    unsigned line_ = 1;      // line of the reading position
    unsigned last_line_ = 1; // line of the last token read
    bool at_end_ = false;    // the input has ended
};

struct Reader {
    NumberReader numbers;
    const std::string& source;
    CspProblem& p;
    std::string& error;

    bool fail(const std::string& reason) {
        error = source + ":" + std::to_string(numbers.line()) + ": " + reason;
        return false;
    }
    bool number(long long& v, const char* what) {
        if (numbers.next(v)) return true;
        if (!numbers.at_end()) return fail(std::string("expected a number: ") + what);
        error =
            source + ":" + std::to_string(numbers.last_line()) + ": the file ends before " + what;
        return false;
    }
    bool variable(unsigned& out) {
        long long v;
        if (!number(v, "a variable")) return false;
        if (v < 0 || v >= static_cast<long long>(p.domains.size()))
            return fail("variable " + std::to_string(v) + " is not declared");
        out = static_cast<unsigned>(v);
        return true;
    }
    bool label(CspLabel& l) {
        long long v;
        if (!variable(l.var) || !number(v, "a value")) return false;
        if (v < 0 || v >= p.domains[l.var])
            return fail("value " + std::to_string(v) + " is outside the domain of variable " +
                        std::to_string(l.var));
        l.val = static_cast<unsigned>(v);
        return true;
    }
    bool cardinality(CspProblem::Cardinality& c) {
        long long m, s, t;
        if (!number(m, "a variable count") || !number(s, "a value count") || !number(t, "a bound"))
            return false;
        if (m < 1 || s < 1 || t < 0 || m > 1000000 || s > 1000000)
            return fail("a cardinality record needs variables, values and a bound of 0 or more");
        c.vars.resize(static_cast<std::size_t>(m));
        c.vals.resize(static_cast<std::size_t>(s));
        c.bound = static_cast<unsigned>(t);
        for (unsigned& v : c.vars)
            if (!variable(v)) return false;
        for (unsigned& a : c.vals) {
            long long v;
            if (!number(v, "a value")) return false;
            if (v < 0 || v >= p.largest_domain())
                return fail("value " + std::to_string(v) + " is outside every domain");
            a = static_cast<unsigned>(v);
        }
        return true;
    }
    bool matrix(unsigned first) {
        CspProblem::Matrix m;
        m.first = first;
        if (!variable(m.second)) return false;
        const std::size_t cells = std::size_t(p.domains[first]) * p.domains[m.second];
        m.allowed.resize(cells);
        for (char& cell : m.allowed) {
            long long x;
            if (!number(x, "a matrix entry")) return false;
            cell = x != 0;
        }
        p.matrices.push_back(std::move(m));
        return true;
    }
    bool int_number(int& out, const char* what) {
        long long v;
        if (!number(v, what)) return false;
        if (v < -2147483648ll || v > 2147483647ll)
            return fail(std::string(what) + " " + std::to_string(v) + " does not fit 32 bits");
        out = static_cast<int>(v);
        return true;
    }
    bool linear() {
        CspProblem::Linear l;
        long long n, relation;
        if (!number(n, "a term count") || !number(relation, "a relation") ||
            !number(l.bound, "a bound"))
            return false;
        if (n < 1 || n > static_cast<long long>(p.domains.size()))
            return fail("a linear record needs 1 to N terms");
        if (relation < 0 || relation > 2) return fail("a linear relation is 0, 1 or 2");
        l.relation = static_cast<CspProblem::Linear::Relation>(relation);
        l.terms.resize(static_cast<std::size_t>(n));
        for (CspProblem::Linear::Term& t : l.terms) {
            if (!variable(t.var) || !int_number(t.coefficient, "a coefficient")) return false;
            t.values.resize(p.domains[t.var]);
            for (int& x : t.values)
                if (!int_number(x, "a label value")) return false;
        }
        p.linear.push_back(std::move(l));
        return true;
    }
    bool all_different() {
        long long m;
        if (!number(m, "a variable count")) return false;
        if (m < 1 || m > static_cast<long long>(p.domains.size()))
            return fail("an all-different record needs 1 to N variables");
        std::vector<unsigned> vars(static_cast<std::size_t>(m));
        for (unsigned& v : vars)
            if (!variable(v)) return false;
        p.all_different.push_back(std::move(vars));
        return true;
    }
    bool sections() {
        long long code;
        while (numbers.next(code) && code != 9999) {
            if (code < 0) return true;
            if (code < FIRST_CODE) {
                if (code >= static_cast<long long>(p.domains.size()))
                    return fail("variable " + std::to_string(code) + " is not declared");
                if (!matrix(static_cast<unsigned>(code))) return false;
            } else if (code == 9000) {
                std::pair<CspLabel, CspLabel> pair;
                if (!label(pair.first) || !label(pair.second)) return false;
                p.pairs.push_back(pair);
            } else if (code == 9010 || code == 9020) {
                CspProblem::Cardinality c;
                if (!cardinality(c)) return false;
                (code == 9010 ? p.at_most : p.at_least).push_back(std::move(c));
            } else if (code == 9050) {
                long long k;
                if (!number(k, "a label count")) return false;
                if (k < 1 || k > static_cast<long long>(p.domains.size()))
                    return fail("an illegal record needs 1 to N labels");
                std::vector<CspLabel> labels(static_cast<std::size_t>(k));
                for (CspLabel& l : labels)
                    if (!label(l)) return false;
                p.illegal.push_back(std::move(labels));
            } else if (code == 9030) {
                if (!linear()) return false;
            } else if (code == 9040) {
                if (!all_different()) return false;
            }
        }
        return true;
    }
};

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
    out << "9999\n";
}

bool read_csp_text(std::istream& in, const std::string& source, CspProblem& p, std::string& error) {
    p = CspProblem();
    Reader r{NumberReader(in), source, p, error};
    long long n, k;
    if (!r.number(n, "the number of variables") || !r.number(k, "the count per variable"))
        return false;
    if (n < 0 || k < 0 || n > 1000000 || k > 1000000) return r.fail("the header needs two counts");
    r.numbers.skip_line();
    p.domains.resize(static_cast<std::size_t>(n));
    for (unsigned& d : p.domains) {
        long long size, ignored;
        if (!r.number(size, "a domain size")) return false;
        if (size < 1 || size > 65536) return r.fail("a domain size must be 1 to 65536");
        d = static_cast<unsigned>(size);
        for (long long a = 0; a < size; ++a)
            if (!r.number(ignored, "a value of the domain")) return false;
    }
    // The reserved numbers may be written as floating-point numbers; only their count matters.
    for (long long i = 0; i < n * k + n; ++i)
        if (!r.numbers.skip()) {
            error = source + ":" + std::to_string(r.numbers.last_line()) +
                    ": the file ends inside the reserved numbers";
            return false;
        }
    return r.sections();
}

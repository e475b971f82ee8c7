#include "engine/csp_reader.h"

#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>

#include <unistd.h>

#include "engine/csp_checks.h"
#include "engine/csp_scanner.h"
#include "engine/huge_pages.h"

namespace {

// The fewest bytes a record after the current one takes, its separator included: "9000 0 0 1 0"
// for a pair, "0 1 0" for a matrix of one cell.
constexpr std::size_t MIN_PAIR_BYTES = 13;
constexpr std::size_t MIN_RECORD_BYTES = 6;

std::string str(unsigned long n) {
    return std::to_string(n);
}

// Reads one problem. Every record is checked in full before the next is read, each check
// made where its numbers were read, so that a refusal names their line.
class CspReader {
  public:
    CspReader(const char* data, std::size_t size, unsigned long long memory_limit, CspProblem& p)
        : scanner_(data, size), p_(p), checks_(p.domains, memory_limit) {}

    unsigned long line() const { return scanner_.line(); }
    void read();

  private:
    CspScanner scanner_; // the numbers of the input, and the line they are on
    CspProblem& p_;
    CspChecks checks_;

    [[noreturn]] static void fail(const std::string& reason) { throw LoadFailure{reason}; }

    [[noreturn]] void fail_glued(const char* where) {
        fail("\"" + scanner_.text() + "\": a number glued to other text " + where);
    }
    // A number that does not fit T is refused, never wrapped: a negative one where T is
    // unsigned, one beyond T's limits (named in the message) otherwise.
    template <class T> static T in_range(const CspScanner::Integer& x, const char* where) {
        // The common case, a small number that fits, without the messages' machinery.
        if (!x.negative && !x.too_large &&
            x.magnitude <= static_cast<unsigned long long>(std::numeric_limits<T>::max()))
            return static_cast<T>(x.magnitude);
        return in_range_or_fail<T>(x, where);
    }
    template <class T> static T in_range_or_fail(const CspScanner::Integer& x, const char* where) {
        using limits = std::numeric_limits<T>;
        if (x.negative && std::is_unsigned<T>::value)
            fail(std::string("a negative number ") + where);
        const unsigned long long most = x.negative
                                            ? 0ull - static_cast<unsigned long long>(limits::min())
                                            : static_cast<unsigned long long>(limits::max());
        if (x.too_large || x.magnitude > most)
            fail("a number beyond " + std::to_string(x.negative ? limits::min() : limits::max()) +
                 " " + where);
        return x.negative ? static_cast<T>(0ll - static_cast<long long>(x.magnitude))
                          : static_cast<T>(x.magnitude);
    }
    // The next number, as a T; anything else fails the load, saying what and where.
    template <class T> T number(const char* where) {
        CspScanner::Integer x;
        const CspScanner::Token token = scanner_.integer(x);
        if (token == CspScanner::Token::Glued) fail_glued(where);
        if (token != CspScanner::Token::Number)
            fail(std::string("the input ends or holds a non-number ") + where);
        return in_range<T>(x, where);
    }
    unsigned header_number();
    bool section_code(unsigned& code);

    void read_variables(unsigned n);
    void read_reserved(unsigned n, unsigned k);
    void read_matrix(unsigned i);
    void read_pair();
    void read_cardinality(unsigned code);
    void read_illegal();
    void read_linear();
    void read_all_different();
    void read_valued(unsigned code, std::vector<CspProblem::Valued>& vars);
    void read_element();
    void read_min_max();
    void add_to_order(CspProblem::Record kind) {
        if (p_.order.size() == p_.order.capacity())
            p_.order.reserve(p_.order.size() + 1 + scanner_.remaining() / MIN_RECORD_BYTES);
        p_.order.push_back(kind);
    }
};

void CspReader::read() {
    const unsigned n = header_number();
    checks_.variable_count(n);
    const unsigned k = header_number();
    checks_.reserved_count(n, k);
    scanner_.skip_line();

    read_variables(n);
    read_reserved(n, k);
    checks_.begin_records();

    unsigned code = 0;
    while (section_code(code) && code != 9999) {
        if (code < 9000)
            read_matrix(code);
        else if (code == 9000)
            read_pair();
        else if (code == 9010 || code == 9020)
            read_cardinality(code);
        else if (code == 9050)
            read_illegal();
        else if (code == 9030)
            read_linear();
        else if (code == 9040)
            read_all_different();
        else if (code == 9060)
            read_element();
        else if (code == 9070)
            read_min_max();
    }
}

unsigned CspReader::header_number() {
    const char* where = "where the header's two unsigned numbers should be";
    CspScanner::Integer x;
    const CspScanner::Token token = scanner_.integer(x);
    if (token == CspScanner::Token::Glued) fail_glued(where);
    if (token != CspScanner::Token::Number)
        fail("the header does not start with two unsigned numbers");
    return in_range<unsigned>(x, where);
}

// False at the end of the input or at a word: the sections end there. A negative number, one
// beyond 32 bits or one glued to other text is a damaged file, not an end.
bool CspReader::section_code(unsigned& code) {
    const char* where = "where a section code should be";
    CspScanner::Integer x;
    const CspScanner::Token token = scanner_.integer(x);
    if (token == CspScanner::Token::Glued) fail_glued(where);
    if (token != CspScanner::Token::Number) return false;
    code = in_range<unsigned>(x, where);
    return true;
}

void CspReader::read_variables(unsigned n) {
    p_.domains.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        const std::string where = "inside the record of variable " + str(i);
        CspScanner::Integer d;
        const CspScanner::Token token = scanner_.integer(d);
        if (token == CspScanner::Token::Glued) fail_glued(where.c_str());
        if (token != CspScanner::Token::Number ||
            (!d.negative && (d.too_large || d.magnitude > ~0u)))
            fail("the input ends or holds a non-number " + where);
        if (d.negative) fail("variable " + str(i) + ": a negative domain size");
        checks_.domain(i, d.magnitude);
        p_.domains.push_back(static_cast<unsigned>(d.magnitude));
        for (unsigned a = 0; a < p_.domains.back(); ++a)
            number<int>(where.c_str()); // ignored
    }
}

// N x K + N numbers, the product in 32 bits as the format counts them.
void CspReader::read_reserved(unsigned n, unsigned k) {
    const unsigned count = n * k + n;
    for (unsigned i = 0; i < count; ++i) {
        const CspScanner::Token token = scanner_.real();
        if (token == CspScanner::Token::Glued) fail_glued("among the reserved numbers");
        if (token != CspScanner::Token::Number)
            fail("the input ends or holds a non-number among the reserved numbers");
    }
}

void CspReader::read_matrix(unsigned i) {
    const unsigned j = number<unsigned>("where the second variable of a matrix section should be");
    checks_.matrix_head(i, j);
    CspProblem::Matrix m;
    m.first = i;
    m.second = j;
    const std::size_t cells = std::size_t(p_.domains[i]) * p_.domains[j];
    // A cell takes two bytes of the file at least: a truncated file claims no more than it holds.
    m.allowed.reserve(std::min(cells, scanner_.remaining() / 2 + 1));
    for (std::size_t c = 0; c < cells; ++c) {
        const bool allowed = number<int>("inside a matrix section") != 0;
        m.allowed.push_back(allowed);
        if (!allowed) checks_.binary_node();
    }
    p_.matrices.push_back(std::move(m));
    add_to_order(CspProblem::Record::Matrix);
}

void CspReader::read_pair() {
    const char* where = "inside a 9000 record";
    const unsigned i = number<unsigned>(where), a = number<unsigned>(where);
    const unsigned j = number<unsigned>(where), b = number<unsigned>(where);
    checks_.pair(i, a, j, b);
    if (p_.pairs.size() == p_.pairs.capacity()) {
        // Room for every pair the rest of the input can hold, at once: a file of a million
        // pairs is not copied twenty times over as the vector doubles. Pages the pairs do not
        // reach are never touched.
        p_.pairs.reserve(p_.pairs.size() + 1 + scanner_.remaining() / MIN_PAIR_BYTES);
        advise_huge_pages(p_.pairs.data(), p_.pairs.capacity() * sizeof(p_.pairs[0]));
    }
    p_.pairs.push_back({CspLabel{i, a}, CspLabel{j, b}});
    add_to_order(CspProblem::Record::Pair);
}

void CspReader::read_cardinality(unsigned code) {
    const std::string where = "inside a " + str(code) + " record";
    const unsigned m = number<unsigned>(where.c_str());
    const unsigned s = number<unsigned>(where.c_str());
    const unsigned t = number<unsigned>(where.c_str());
    checks_.cardinality_sizes(code, m, s, t);

    CspProblem::Cardinality c;
    c.bound = t;
    c.vars.resize(m);
    c.vals.resize(s);
    for (unsigned& v : c.vars)
        v = number<unsigned>(where.c_str());
    for (unsigned& a : c.vals)
        a = number<unsigned>(where.c_str());
    checks_.cardinality_members(code, c);
    const bool at_least = code == 9020;
    (at_least ? p_.at_least : p_.at_most).push_back(std::move(c));
    add_to_order(at_least ? CspProblem::Record::AtLeast : CspProblem::Record::AtMost);
}

void CspReader::read_illegal() {
    const char* where = "inside a 9050 record";
    const unsigned k = number<unsigned>(where);
    checks_.illegal_size(k);
    std::vector<CspLabel> labels(k);
    for (CspLabel& l : labels) {
        l.var = number<unsigned>(where);
        l.val = number<unsigned>(where);
    }
    checks_.illegal_labels(labels);
    p_.illegal.push_back(std::move(labels));
    add_to_order(CspProblem::Record::Illegal);
}

// 9030 n relation bound, then per term: variable, coefficient, the value of each of its labels.
void CspReader::read_linear() {
    const char* where = "inside a 9030 record";
    const unsigned n = number<unsigned>(where);
    const unsigned relation = number<unsigned>(where);
    CspProblem::Linear l;
    l.bound = number<long long>(where);
    checks_.linear_head(n, relation);
    l.relation = static_cast<CspProblem::Linear::Relation>(relation);
    l.terms.resize(n);
    for (CspProblem::Linear::Term& t : l.terms) {
        t.var = number<unsigned>(where);
        checks_.linear_variable(t.var);
        t.coefficient = number<int>(where);
        t.values.resize(p_.domains[t.var]);
        for (int& x : t.values)
            x = number<int>(where);
    }
    checks_.linear_terms(l);
    p_.linear.push_back(std::move(l));
    add_to_order(CspProblem::Record::Linear);
}

// 9040 m, then m variables: their labels (by number) pairwise different.
void CspReader::read_all_different() {
    const char* where = "inside a 9040 record";
    const unsigned m = number<unsigned>(where);
    checks_.all_different_size(m);
    std::vector<unsigned> vars(m);
    for (unsigned& v : vars)
        v = number<unsigned>(where);
    checks_.all_different_vars(vars);
    p_.all_different.push_back(std::move(vars));
    add_to_order(CspProblem::Record::AllDifferent);
}

// Each variable of a 9060 or 9070 record: its number, then the value of each of its labels.
void CspReader::read_valued(unsigned code, std::vector<CspProblem::Valued>& vars) {
    const char* where = code == 9060 ? "inside a 9060 record" : "inside a 9070 record";
    for (CspProblem::Valued& x : vars) {
        x.var = number<unsigned>(where);
        checks_.valued_variable(code, x.var);
        x.values.resize(p_.domains[x.var]);
        for (int& v : x.values)
            v = number<int>(where);
    }
}

// 9060 m n base, the m variables (index, result, the array's), then n entries: 0 and a
// constant, or 1 and a position among the m variables.
void CspReader::read_element() {
    const char* where = "inside a 9060 record";
    const unsigned m = number<unsigned>(where);
    const unsigned n = number<unsigned>(where);
    CspProblem::Element e;
    e.base = number<long long>(where);
    checks_.valued_head(9060, m, n);
    e.vars.resize(m);
    read_valued(9060, e.vars);
    e.entries.resize(n);
    for (CspProblem::Element::Entry& entry : e.entries) {
        const unsigned kind = number<unsigned>(where);
        if (kind > 1)
            fail("record 9060: an entry's kind " + std::to_string(kind) +
                 " is not 0 (a constant) or 1 (a variable)");
        entry.variable = kind == 1;
        entry.value = number<long long>(where);
    }
    checks_.element_record(e);
    p_.element.push_back(std::move(e));
    add_to_order(CspProblem::Record::Element);
}

// 9070 m k, then m variables: the result, then the inputs; k = 0 minimum, 1 maximum.
void CspReader::read_min_max() {
    const char* where = "inside a 9070 record";
    const unsigned m = number<unsigned>(where);
    const unsigned k = number<unsigned>(where);
    if (k > 1) fail("record 9070: " + std::to_string(k) + " is not 0 (min) or 1 (max)");
    checks_.valued_head(9070, m, 0);
    CspProblem::MinMax mm;
    mm.maximum = k == 1;
    mm.vars.resize(m);
    read_valued(9070, mm.vars);
    checks_.min_max_record(mm);
    p_.min_max.push_back(std::move(mm));
    add_to_order(CspProblem::Record::MinMax);
}

} // namespace

bool read_csp_problem(const char* data, std::size_t size, unsigned long long memory_limit,
                      CspProblem& problem, CspReadError& error) {
    problem = CspProblem();
    CspReader reader(data, size, memory_limit, problem);
    try {
        reader.read();
        return true;
    } catch (const LoadFailure& failure) {
        error.reason = failure.reason;
    } catch (const std::bad_alloc&) {
        error.reason = "not enough memory for the problem";
    }
    error.line = reader.line();
    return false;
}

unsigned long long default_load_memory_limit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0) return ~0ull;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page) / 4 * 3;
}

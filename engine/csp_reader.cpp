#include "engine/csp_reader.h"

#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>

#include <unistd.h>

#include "engine/csp_checks.h"
#include "engine/csp_scanner.h"

namespace {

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
    p_.order.push_back(CspProblem::Record::Matrix);
}

void CspReader::read_pair() {
    const char* where = "inside a 9000 record";
    const unsigned i = number<unsigned>(where), a = number<unsigned>(where);
    const unsigned j = number<unsigned>(where), b = number<unsigned>(where);
    checks_.pair(i, a, j, b);
    p_.pairs.push_back({CspLabel{i, a}, CspLabel{j, b}});
    p_.order.push_back(CspProblem::Record::Pair);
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
    p_.order.push_back(at_least ? CspProblem::Record::AtLeast : CspProblem::Record::AtMost);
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
    p_.order.push_back(CspProblem::Record::Illegal);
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

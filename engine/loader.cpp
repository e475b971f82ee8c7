#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "constraints/all_different.h"
#include "constraints/atleast.h"
#include "constraints/atmost.h"
#include "constraints/binary.h"
#include "constraints/illegal.h"
#include "constraints/linear.h"
#include "engine/csp_scanner.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// The nodes of a file live in the network's arena: a node not yet in the list is destroyed
// without giving its storage back, which the arena releases with the problem.
struct DestroyNode {
    void operator()(Constraint* c) const { c->~Constraint(); }
};
using NodePtr = std::unique_ptr<Constraint, DestroyNode>;

template <class Kind, class... Args> NodePtr make_node(NodeArena& arena, Args&&... args) {
    static_assert(alignof(Kind) <= NodeArena::ALIGN, "nodes fit the arena's alignment");
    return NodePtr(new (arena.allocate(sizeof(Kind))) Kind(std::forward<Args>(args)...));
}

// What a node costs besides its object: per variable it is on, a table entry and a watch
// entry (or a cardinality entry).
constexpr unsigned long long PER_ATTACHMENT = sizeof(Constraint*) + sizeof(unsigned);
// What every node costs besides its object and attachments: its entry in the node states.
constexpr unsigned long long PER_NODE = NodeStates::ENTRY_BYTES;
// A separate allocation's overhead.
constexpr unsigned long long PER_ALLOCATION = 16;
// What a variable costs besides its labels: its pointer, its place in the visit order and in
// the cycle's free positions, its table (an allocation with a little room for evolved nodes),
// its counts, and its entries in the live state.
constexpr unsigned long long PER_VARIABLE = sizeof(void*) + 3 * sizeof(unsigned) + PER_ALLOCATION +
                                            (VORIX::FIRST_EVOLVED_ROOM + 1) * sizeof(void*) +
                                            3 * sizeof(int) + 3 * sizeof(unsigned);

// Why a file was refused; the loader adds the source and the line.
struct LoadFailure {
    std::string reason;
};

std::string str(unsigned long n) {
    return std::to_string(n);
}

// Section codes of the measured kinds
constexpr unsigned LINEAR_RECORD = 9030;
constexpr unsigned ALL_DIFFERENT_RECORD = 9040;

// Reads one problem into a network. Every record is read and checked in full before a
// node is built from it: the nodes' bookkeeping trusts that each variable exists and
// appears once, and that each value names a label.
class CspReader {
  public:
    CspReader(VORIX& net, const char* data, std::size_t size)
        : net_(net), scanner_(data, size), memory_limit_(net.loader_memory_limit()) {}

    unsigned long line() const { return scanner_.line(); }
    void read();

  private:
    VORIX& net_;
    CspScanner scanner_;              // the numbers of the input, and the line they are on
    unsigned largest_domain_ = 0;     // the largest domain size of the problem
    unsigned long flag_bytes_ = 0;    // per-variable flags of the cardinality nodes so far
    std::vector<unsigned> vars_;      // variable numbers of the record being read
    std::vector<unsigned> vals_;      // values of the record being read
    std::vector<int> entries_;        // per variable: the table entries of the nodes so far
    std::vector<unsigned> var_seen_;  // record stamp per variable, to find repeats
    std::vector<unsigned> val_seen_;  // record stamp per value, to find repeats
    unsigned stamp_ = 0;              // the stamp of the record being checked
    std::istringstream feed_;         // hands a checked record to a node's read_constraint
    unsigned long long memory_ = 0;   // what the problem needs so far, in bytes (an estimate)
    unsigned long long memory_limit_; // refuse past this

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

    void read_variables();
    void read_reserved(unsigned k);
    void read_matrix(unsigned i);
    void read_pair();
    void read_cardinality(unsigned code);
    void read_illegal();
    // The measured kinds (measured_records.cpp)
    void read_linear();
    void read_all_different();

    void check_variable(unsigned v, const std::string& what) const;
    void check_value(unsigned v, unsigned a, const std::string& what) const;
    void check_distinct_vars(const std::string& what);
    void check_distinct_vals(const std::string& what);
    void charge(unsigned long long bytes);
    void add_binary(unsigned i, unsigned a, unsigned j, unsigned b);
    void add_node(NodePtr node);
    void feed(Constraint& node, const std::vector<unsigned>& first,
              const std::vector<unsigned>& second);
};

void CspReader::read() {
    const unsigned n = header_number();
    if (n > VORIX::MAX_VARIABLES)
        fail(str(n) + " variables; a problem may have at most " + str(VORIX::MAX_VARIABLES));
    // What every variable costs whatever its records: its pointer, its place in the visit order,
    // its table and its entries in the live state; charged before any of it is allocated.
    charge(static_cast<unsigned long long>(n) * PER_VARIABLE);
    const unsigned k = header_number();
    // N x K + N reserved numbers follow; a count that does not fit 32 bits would wrap.
    if ((static_cast<unsigned long long>(k) + 1) * n > std::numeric_limits<unsigned>::max())
        fail("N x K + N = " + std::to_string((static_cast<unsigned long long>(k) + 1) * n) +
             " reserved numbers; at most " + str(std::numeric_limits<unsigned>::max()));
    scanner_.skip_line();

    net_.num_variables = n;
    net_.loaded = 1;
    net_.num_constraints = 0;
    net_.variables = new Variable*[n]();
    net_.node_order = new unsigned[n];
    read_variables();
    read_reserved(k);

    var_seen_.assign(n, 0);
    entries_.assign(n, 0);
    val_seen_.assign(largest_domain_, 0);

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
        else if (code == LINEAR_RECORD)
            read_linear();
        else if (code == ALL_DIFFERENT_RECORD)
            read_all_different();
    }

    net_.init_constraint_table(entries_.data());
    net_.violated_labels = new stack<unsigned>(2 * n);
    net_.live.build(net_);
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

void CspReader::read_variables() {
    for (unsigned i = 0; i < net_.num_variables; ++i) {
        Variable* v = new Variable;
        net_.variables[i] = v;
        const std::string where = "inside the record of variable " + str(i);
        CspScanner::Integer d;
        const CspScanner::Token token = scanner_.integer(d);
        if (token == CspScanner::Token::Glued) fail_glued(where.c_str());
        if (token != CspScanner::Token::Number ||
            (!d.negative && (d.too_large || d.magnitude > ~0u)))
            fail("the input ends or holds a non-number " + where);
        if (d.negative) fail("variable " + str(i) + ": a negative domain size");
        if (d.magnitude > Variable::MAX_DOMAIN_SIZE)
            fail("variable " + str(i) + ": domain size " + std::to_string(d.magnitude) +
                 " is above the limit of " + str(Variable::MAX_DOMAIN_SIZE));
        if (d.magnitude == 0) fail("variable " + str(i) + ": domain size 0");
        charge(sizeof(Variable) + 3 * PER_ALLOCATION +
               d.magnitude * (sizeof(int) + sizeof(unsigned) + 3 * sizeof(unsigned)));
        v->allocate_labels(static_cast<unsigned>(d.magnitude));
        for (unsigned a = 0; a < v->domain_size; ++a)
            number<int>(where.c_str()); // ignored
        if (v->domain_size > largest_domain_) largest_domain_ = v->domain_size;
    }
}

// N x K + N numbers, the product in 32 bits as the format counts them.
void CspReader::read_reserved(unsigned k) {
    const unsigned count = net_.num_variables * k + net_.num_variables;
    for (unsigned i = 0; i < count; ++i) {
        const CspScanner::Token token = scanner_.real();
        if (token == CspScanner::Token::Glued) fail_glued("among the reserved numbers");
        if (token != CspScanner::Token::Number)
            fail("the input ends or holds a non-number among the reserved numbers");
    }
}

void CspReader::check_variable(unsigned v, const std::string& what) const {
    if (v >= net_.num_variables)
        fail(what + ": variable " + str(v) + " is not below the number of variables " +
             str(net_.num_variables));
}

void CspReader::check_value(unsigned v, unsigned a, const std::string& what) const {
    const unsigned d = net_.variables[v]->domain_size;
    if (a >= d)
        fail(what + ": value " + str(a) + " is not below the domain size " + str(d) +
             " of variable " + str(v));
}

void CspReader::check_distinct_vars(const std::string& what) {
    ++stamp_;
    for (unsigned v : vars_) {
        if (var_seen_[v] == stamp_) fail(what + " names variable " + str(v) + " twice");
        var_seen_[v] = stamp_;
    }
}

void CspReader::check_distinct_vals(const std::string& what) {
    ++stamp_;
    for (unsigned a : vals_) {
        if (val_seen_[a] == stamp_) fail(what + " repeats the value " + str(a));
        val_seen_[a] = stamp_;
    }
}

// "12 MiB", or "40 KiB" below a mebibyte.
std::string size_text(unsigned long long bytes) {
    return bytes < (1ull << 20) ? std::to_string(bytes >> 10) + " KiB"
                                : std::to_string(bytes >> 20) + " MiB";
}

// Refuses a problem that would need more memory than the limit, before it gets it.
void CspReader::charge(unsigned long long bytes) {
    memory_ += bytes;
    if (memory_ > memory_limit_)
        fail("the problem needs more than " + size_text(memory_limit_) + ", the memory limit (" +
             std::to_string(net_.num_constraints) + " constraint nodes read so far need about " +
             size_text(memory_) + ")");
}

void CspReader::add_binary(unsigned i, unsigned a, unsigned j, unsigned b) {
    charge(sizeof(BinaryC) + PER_NODE + 2 * (PER_ATTACHMENT + 2 * sizeof(unsigned)));
    NodePtr node = make_node<BinaryC>(net_.node_arena, i, a, j, b);
    ++entries_[i];
    ++entries_[j];
    net_.constraints.insert(node.release());
    ++net_.num_constraints;
}

void CspReader::read_matrix(unsigned i) {
    const unsigned j = number<unsigned>("where the second variable of a matrix section should be");
    const std::string what = "matrix section " + str(i) + " " + str(j);
    check_variable(i, what);
    check_variable(j, what);
    if (i == j) fail(what + " pairs a variable with itself");
    const unsigned di = net_.variables[i]->domain_size;
    const unsigned dj = net_.variables[j]->domain_size;
    for (unsigned a = 0; a < di; ++a)
        for (unsigned b = 0; b < dj; ++b)
            if (number<int>("inside a matrix section") == 0) add_binary(i, a, j, b);
}

void CspReader::read_pair() {
    const char* where = "inside a 9000 record";
    const unsigned i = number<unsigned>(where), a = number<unsigned>(where);
    const unsigned j = number<unsigned>(where), b = number<unsigned>(where);
    static const std::string what = "record 9000";
    check_variable(i, what);
    check_variable(j, what);
    if (i == j) fail(what + " pairs variable " + str(i) + " with itself");
    check_value(i, a, what);
    check_value(j, b, what);
    add_binary(i, a, j, b);
}

// Writes the checked numbers where the node's read_constraint will find them: first
// then second.
void CspReader::feed(Constraint& node, const std::vector<unsigned>& first,
                     const std::vector<unsigned>& second) {
    std::string text;
    text.reserve(12 * (first.size() + second.size()));
    for (unsigned v : first)
        text.append(str(v)).append(" ");
    for (unsigned a : second)
        text.append(str(a)).append(" ");
    feed_.str(text);
    feed_.clear();
    feed_ >> node;
}

void CspReader::read_cardinality(unsigned code) {
    const bool at_least = code == 9020;
    const std::string what = "record " + str(code);
    const std::string where = "inside a " + str(code) + " record";
    const unsigned m = number<unsigned>(where.c_str());
    const unsigned s = number<unsigned>(where.c_str());
    const unsigned t = number<unsigned>(where.c_str());

    // Sizes first, so that nothing is allocated for a count the problem cannot hold.
    if (m == 0) fail(what + " has no variables");
    if (m > net_.num_variables)
        fail(what + " has " + str(m) + " variables; the problem has " + str(net_.num_variables));
    if (!at_least && s == 0) fail(what + " has no values");
    if (s > largest_domain_)
        fail(what + " has " + str(s) + " values; the largest domain size is " +
             str(largest_domain_));
    if (at_least && s == largest_domain_) fail(what + ": its set leaves no value outside it");
    if (at_least && t > m) fail(what + ": at least " + str(t) + " of its " + str(m) + " variables");
    flag_bytes_ += net_.num_variables;
    charge(sizeof(AtLeastC) + PER_NODE + 4 * PER_ALLOCATION + net_.num_variables +
           2ull * (static_cast<unsigned long long>(m) + largest_domain_) * sizeof(unsigned) +
           m * PER_ATTACHMENT);
    if (flag_bytes_ > VORIX::MAX_CARDINALITY_FLAGS)
        fail(what + ": the cardinality nodes would need more than " +
             str(VORIX::MAX_CARDINALITY_FLAGS) + " bytes of variable flags");

    vars_.resize(m);
    vals_.resize(s);
    for (unsigned& v : vars_)
        v = number<unsigned>(where.c_str());
    for (unsigned& a : vals_)
        a = number<unsigned>(where.c_str());

    // An at-least node fills its complement from the set as it reads it: check first.
    if (at_least)
        for (unsigned v : vars_)
            check_variable(v, what);
    for (unsigned a : vals_)
        if (a >= largest_domain_)
            fail(what + ": value " + str(a) + " is not below the largest domain size " +
                 str(largest_domain_));
    if (at_least) {
        check_distinct_vars(what);
        check_distinct_vals(what);
    }

    const unsigned n = net_.num_variables;
    NodePtr node = at_least ? make_node<AtLeastC>(net_.node_arena, net_.variables, n, m, s, t)
                            : make_node<AtMostC>(net_.node_arena, n, m, s, t);
    // An at-most node reports an undeclared variable itself and sets failbit.
    feed(*node, vars_, vals_);
    if (feed_.fail()) {
        for (unsigned v : vars_)
            check_variable(v, what);
        fail(what + ": the node refused its record");
    }
    if (!at_least) {
        check_distinct_vars(what);
        check_distinct_vals(what);
    }
    add_node(std::move(node));
}

void CspReader::read_illegal() {
    const std::string what = "record 9050";
    const char* where = "inside a 9050 record";
    const unsigned k = number<unsigned>(where);
    if (k == 0) fail(what + " has arity 0");
    if (k > net_.num_variables)
        fail(what + " has " + str(k) + " labels; the problem has " + str(net_.num_variables) +
             " variables");
    charge(sizeof(IllegalC) + PER_NODE + 3 * PER_ALLOCATION +
           k * (4 * sizeof(unsigned) + 1 + PER_ATTACHMENT));
    vars_.resize(k);
    vals_.resize(k);
    for (unsigned p = 0; p < k; ++p) {
        vars_[p] = number<unsigned>(where);
        vals_[p] = number<unsigned>(where);
    }
    for (unsigned p = 0; p < k; ++p) {
        check_variable(vars_[p], what);
        check_value(vars_[p], vals_[p], what);
    }
    check_distinct_vars(what);

    // Checked in full above: the labels go straight into the node, as its reader would put them.
    auto* illegal = new (net_.node_arena.allocate(sizeof(IllegalC))) IllegalC(k);
    NodePtr node(illegal);
    std::copy(vars_.begin(), vars_.end(), illegal->vars);
    std::copy(vals_.begin(), vals_.end(), illegal->vals);
    add_node(std::move(node));
}

// 9030 n relation bound, then per term: variable, coefficient, the value of each of its labels.
void CspReader::read_linear() {
    const std::string what = "record " + str(LINEAR_RECORD);
    const std::string where = "inside a " + str(LINEAR_RECORD) + " record";
    const unsigned n = number<unsigned>(where.c_str());
    const unsigned relation = number<unsigned>(where.c_str());
    const long long bound = number<long long>(where.c_str());
    if (n == 0) fail(what + " has no terms");
    if (n > net_.num_variables)
        fail(what + " has " + str(n) + " terms; the problem has " + str(net_.num_variables) +
             " variables");
    if (relation > 2)
        fail(what + ": relation " + str(relation) + " is not 0 (<=), 1 (=) or 2 (!=)");
    std::vector<LinearC::Term> terms(n);
    vars_.resize(n);
    for (unsigned p = 0; p < n; ++p) {
        LinearC::Term& t = terms[p];
        t.var = number<unsigned>(where.c_str());
        check_variable(t.var, what);
        t.coefficient = number<int>(where.c_str());
        const unsigned d = net_.variables[t.var]->domain_size;
        charge(d * (2 * sizeof(long long)) + PER_ATTACHMENT + 5 * sizeof(unsigned) +
               sizeof(long long) + PER_ALLOCATION);
        t.values.resize(d);
        for (long long& x : t.values)
            x = number<int>(where.c_str());
        vars_[p] = t.var;
    }
    check_distinct_vars(what);
    if (LinearC::reach(terms) > (1ull << 62)) fail(what + ": its sum could pass 2^62");
    charge(sizeof(LinearC) + PER_NODE + 6 * PER_ALLOCATION);
    add_node(make_node<LinearC>(net_.node_arena, terms, static_cast<LinearC::Relation>(relation),
                                bound));
}

// 9040 m, then m variables: their labels (by number) pairwise different.
void CspReader::read_all_different() {
    const std::string what = "record " + str(ALL_DIFFERENT_RECORD);
    const std::string where = "inside a " + str(ALL_DIFFERENT_RECORD) + " record";
    const unsigned m = number<unsigned>(where.c_str());
    if (m == 0) fail(what + " has no variables");
    if (m > net_.num_variables)
        fail(what + " has " + str(m) + " variables; the problem has " + str(net_.num_variables));
    charge(sizeof(AllDifferentC) + PER_NODE + 5 * PER_ALLOCATION +
           static_cast<unsigned long long>(m) * (PER_ATTACHMENT + 5 * sizeof(unsigned)) +
           largest_domain_ * sizeof(unsigned));
    vars_.resize(m);
    std::vector<unsigned> sizes(m);
    for (unsigned p = 0; p < m; ++p) {
        vars_[p] = number<unsigned>(where.c_str());
        check_variable(vars_[p], what);
        sizes[p] = net_.variables[vars_[p]]->domain_size;
    }
    check_distinct_vars(what);
    add_node(make_node<AllDifferentC>(net_.node_arena, vars_, sizes));
}

// Puts the node at the front of the list; its variables are those of the record just read.
void CspReader::add_node(NodePtr node) {
    for (unsigned v : vars_)
        ++entries_[v];
    net_.constraints.insert(node.release());
    ++net_.num_constraints;
}

// Why path cannot be read as a CSP file, or null when it is a regular file.
const char* not_readable(const char* path) {
    struct stat status;
    if (::stat(path, &status) != 0) return std::strerror(errno);
    if (S_ISREG(status.st_mode)) return nullptr;
    if (S_ISDIR(status.st_mode)) return "it is a directory";
    if (S_ISFIFO(status.st_mode)) return "it is a named pipe";
    return "it is not a regular file";
}

// Bytes read whole into memory, left uninitialised until read into: the scanner then works on
// them in place.
struct Bytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;     // bytes read
    std::size_t capacity = 0; // bytes allocated

    // Room for at least `want` bytes in all, keeping what was read.
    void reserve(std::size_t want) {
        if (want <= capacity) return;
        std::unique_ptr<char[]> bigger(new char[want]);
        if (size) std::memcpy(bigger.get(), data.get(), size);
        data = std::move(bigger);
        capacity = want;
    }
};

// Reads a regular file whole: its size is what the user chose to load, held only while the
// problem is built. Null, or why it could not be read.
const char* read_whole(int fd, unsigned long long size_hint, Bytes& bytes) {
    bytes.reserve(static_cast<std::size_t>(size_hint) + 1);
    for (;;) {
        if (bytes.size == bytes.capacity) bytes.reserve(2 * bytes.capacity);
        const ssize_t got = ::read(fd, bytes.data.get() + bytes.size, bytes.capacity - bytes.size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::strerror(errno);
        if (got == 0) return nullptr;
        bytes.size += static_cast<std::size_t>(got);
    }
}

} // namespace

int VORIX::read_file(const char* path) {
    // Only a regular file: a named pipe without a writer would block the open for ever, and
    // a directory opens but cannot be read.
    const char* why = not_readable(path);
    Bytes bytes;
    if (!why) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat status;
        if (fd < 0 || ::fstat(fd, &status) != 0)
            why = std::strerror(errno);
        else
            why = read_whole(fd, static_cast<unsigned long long>(status.st_size), bytes);
        if (fd >= 0) ::close(fd);
    }
    if (why) {
        load_error = std::string(path) + ": cannot open: " + why;
        say(load_error);
        return 0;
    }
    return read_csp_buffer(bytes.data.get(), bytes.size, path);
}

int VORIX::read_csp(std::istream& in, const char* source) {
    // A stream is read whole first, in large pieces, up to the memory limit.
    const unsigned long long limit = loader_memory_limit();
    Bytes bytes;
    std::streambuf* buf = in.rdbuf();
    bytes.reserve(1 << 16);
    while (buf && bytes.size <= limit) {
        if (bytes.size == bytes.capacity) bytes.reserve(2 * bytes.capacity);
        const std::streamsize got =
            buf->sgetn(bytes.data.get() + bytes.size,
                       static_cast<std::streamsize>(bytes.capacity - bytes.size));
        if (got <= 0) break;
        bytes.size += static_cast<std::size_t>(got);
    }
    if (bytes.size > limit) {
        if (loaded) clear_csp();
        load_error = std::string(source) + ":1: the input is larger than the memory limit (" +
                     std::to_string(limit) + " bytes)";
        say(load_error);
        return 0;
    }
    return read_csp_buffer(bytes.data.get(), bytes.size, source);
}

int VORIX::read_csp_buffer(const char* data, std::size_t size, const char* source) {
    if (loaded) clear_csp();
    load_error.clear();
    CspReader reader(*this, data, size);
    std::string reason;
    try {
        reader.read();
        return 1;
    } catch (const LoadFailure& failure) {
        reason = failure.reason;
    } catch (const std::bad_alloc&) {
        reason = "not enough memory for the problem";
    }
    clear_csp();
    load_error = std::string(source) + ":" + std::to_string(reader.line()) + ": " + reason;
    say(load_error);
    return 0;
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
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
#include "constraints/min_max.h"
#include "engine/csp_checks.h"
#include "engine/csp_reader.h"
#include "engine/huge_pages.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// The nodes of a problem live in the network's arena: a node not yet in the list is destroyed
// without giving its storage back, which the arena releases with the problem.
struct DestroyNode {
    void operator()(Constraint* c) const { c->~Constraint(); }
};
using NodePtr = std::unique_ptr<Constraint, DestroyNode>;

template <class Kind, class... Args> NodePtr make_node(NodeArena& arena, Args&&... args) {
    static_assert(alignof(Kind) <= NodeArena::ALIGN, "nodes fit the arena's alignment");
    return NodePtr(new (arena.allocate(sizeof(Kind))) Kind(std::forward<Args>(args)...));
}

// A variable numbered this or above cannot open a matrix section: the file holds such a
// matrix transposed (or as single pairs), and the network is built the way that file reads.
constexpr unsigned FIRST_CODE = 9000;

// Builds the network of a checked problem, record by record in its order; each node goes to
// the front of the list.
class NetworkBuilder {
  public:
    NetworkBuilder(VORIX& net, const CspProblem& p) : net_(net), p_(p) {}
    void build();

  private:
    VORIX& net_;
    const CspProblem& p_;
    std::vector<int> entries_; // per variable: the table entries of the nodes so far
    std::istringstream feed_;  // hands a cardinality record to its node's read_constraint

    void add_binary(unsigned i, unsigned a, unsigned j, unsigned b) {
        NodePtr node = make_node<BinaryC>(net_.node_arena, i, a, j, b);
        ++entries_[i];
        ++entries_[j];
        add(std::move(node));
    }
    void add(NodePtr node) {
        net_.constraints.insert(node.release());
        ++net_.num_constraints;
    }
    void add_matrix(const CspProblem::Matrix& m);
    void add_cardinality(const CspProblem::Cardinality& c, bool at_least);
    void add_illegal(const std::vector<CspLabel>& labels);
    void add_linear(const CspProblem::Linear& l);
    void add_all_different(const std::vector<unsigned>& vars);
    std::vector<ElementC::Valued> valued(const std::vector<CspProblem::Valued>& vars);
    void add_element(const CspProblem::Element& e);
    void add_min_max(const CspProblem::MinMax& m);
};

void NetworkBuilder::build() {
    const unsigned n = static_cast<unsigned>(p_.domains.size());
    net_.num_variables = n;
    net_.loaded = 1;
    net_.num_constraints = 0;
    net_.variables = new Variable*[n]();
    net_.node_order = new unsigned[n];
    for (unsigned i = 0; i < n; ++i) {
        net_.variables[i] = new Variable;
        net_.variables[i]->allocate_labels(p_.domains[i]);
    }
    entries_.assign(n, 0);
    p_.for_each_record([this](CspProblem::Record kind, std::size_t k) {
        switch (kind) {
        case CspProblem::Record::Matrix:
            add_matrix(p_.matrices[k]);
            break;
        case CspProblem::Record::Pair: {
            const auto& pair = p_.pairs[k];
            add_binary(pair.first.var, pair.first.val, pair.second.var, pair.second.val);
            break;
        }
        case CspProblem::Record::Illegal:
            add_illegal(p_.illegal[k]);
            break;
        case CspProblem::Record::AtMost:
            add_cardinality(p_.at_most[k], false);
            break;
        case CspProblem::Record::AtLeast:
            add_cardinality(p_.at_least[k], true);
            break;
        case CspProblem::Record::Linear:
            add_linear(p_.linear[k]);
            break;
        case CspProblem::Record::AllDifferent:
            add_all_different(p_.all_different[k]);
            break;
        case CspProblem::Record::Element:
            add_element(p_.element[k]);
            break;
        case CspProblem::Record::MinMax:
            add_min_max(p_.min_max[k]);
            break;
        }
    });
    net_.init_constraint_table(entries_.data());
    net_.violated_labels = new stack<unsigned>(2 * n);
    net_.live.build(net_);
}

// A forbidden cell (0) makes a node, row by row of the section's first variable.
void NetworkBuilder::add_matrix(const CspProblem::Matrix& m) {
    const unsigned d1 = p_.domains[m.first], d2 = p_.domains[m.second];
    if (m.first >= FIRST_CODE && m.second < FIRST_CODE) {
        for (unsigned b = 0; b < d2; ++b)
            for (unsigned a = 0; a < d1; ++a)
                if (!m.allowed[std::size_t(a) * d2 + b]) add_binary(m.second, b, m.first, a);
        return;
    }
    for (unsigned a = 0; a < d1; ++a)
        for (unsigned b = 0; b < d2; ++b)
            if (!m.allowed[std::size_t(a) * d2 + b]) add_binary(m.first, a, m.second, b);
}

void NetworkBuilder::add_cardinality(const CspProblem::Cardinality& c, bool at_least) {
    const unsigned n = net_.num_variables;
    const auto m = static_cast<unsigned>(c.vars.size());
    const auto s = static_cast<unsigned>(c.vals.size());
    NodePtr node = at_least ? make_node<AtLeastC>(net_.node_arena, net_.variables, n, m, s, c.bound)
                            : make_node<AtMostC>(net_.node_arena, n, m, s, c.bound);
    std::string text;
    text.reserve(12 * (m + s));
    for (unsigned v : c.vars)
        text.append(std::to_string(v)).append(" ");
    for (unsigned a : c.vals)
        text.append(std::to_string(a)).append(" ");
    feed_.str(text);
    feed_.clear();
    feed_ >> *node;
    for (unsigned v : c.vars)
        ++entries_[v];
    add(std::move(node));
}

// Checked in full: the labels go straight into the node, as its reader would put them.
void NetworkBuilder::add_illegal(const std::vector<CspLabel>& labels) {
    const auto k = static_cast<unsigned>(labels.size());
    auto* illegal = new (net_.node_arena.allocate(sizeof(IllegalC))) IllegalC(k);
    NodePtr node(illegal);
    for (unsigned p = 0; p < k; ++p) {
        illegal->vars[p] = labels[p].var;
        illegal->vals[p] = labels[p].val;
        ++entries_[labels[p].var];
    }
    add(std::move(node));
}

void NetworkBuilder::add_linear(const CspProblem::Linear& l) {
    std::vector<LinearC::Term> terms(l.terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i) {
        terms[i].var = l.terms[i].var;
        terms[i].coefficient = l.terms[i].coefficient;
        terms[i].values.assign(l.terms[i].values.begin(), l.terms[i].values.end());
        ++entries_[terms[i].var];
    }
    add(make_node<LinearC>(net_.node_arena, terms, static_cast<LinearC::Relation>(l.relation),
                           l.bound));
}

void NetworkBuilder::add_all_different(const std::vector<unsigned>& vars) {
    std::vector<unsigned> sizes;
    for (unsigned v : vars) {
        sizes.push_back(p_.domains[v]);
        ++entries_[v];
    }
    add(make_node<AllDifferentC>(net_.node_arena, vars, sizes));
}

std::vector<ElementC::Valued> NetworkBuilder::valued(const std::vector<CspProblem::Valued>& vars) {
    std::vector<ElementC::Valued> out(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i) {
        out[i].var = vars[i].var;
        out[i].values.assign(vars[i].values.begin(), vars[i].values.end());
        ++entries_[vars[i].var];
    }
    return out;
}

void NetworkBuilder::add_element(const CspProblem::Element& e) {
    std::vector<ElementC::Entry> entries(e.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = {e.entries[i].variable, e.entries[i].value};
    add(make_node<ElementC>(net_.node_arena, valued(e.vars), e.base, entries));
}

void NetworkBuilder::add_min_max(const CspProblem::MinMax& m) {
    add(make_node<MinMaxC>(net_.node_arena, valued(m.vars), m.maximum));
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
        advise_huge_pages(bigger.get(), want);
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

int VORIX::read_file(const char* path, CspProblem* kept) {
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
    // The file's bytes go before the network is built: they are not needed once read.
    CspProblem problem;
    if (!read_problem(bytes.data.get(), bytes.size, path, problem)) return 0;
    bytes = Bytes();
    const int built = build(problem, path);
    if (built && kept) *kept = std::move(problem);
    return built;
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

int VORIX::read_csp_buffer(const char* data, std::size_t size, const char* source,
                           CspProblem* kept) {
    CspProblem problem;
    if (!read_problem(data, size, source, problem)) return 0;
    const int built = build(problem, source);
    if (built && kept) *kept = std::move(problem);
    return built;
}

bool VORIX::read_problem(const char* data, std::size_t size, const char* source,
                         CspProblem& problem) {
    if (loaded) clear_csp();
    load_error.clear();
    CspReadError error;
    if (read_csp_problem(data, size, loader_memory_limit(), problem, error)) return true;
    clear_csp();
    load_error = std::string(source) + ":" + std::to_string(error.line) + ": " + error.reason;
    say(load_error);
    return false;
}

int VORIX::load(const CspProblem& problem, const char* source) {
    if (loaded) clear_csp();
    load_error.clear();
    try {
        check_csp_problem(problem, loader_memory_limit());
    } catch (const LoadFailure& failure) {
        clear_csp();
        load_error = std::string(source) + ": " + failure.reason;
        say(load_error);
        return 0;
    }
    return build(problem, source);
}

int VORIX::build(const CspProblem& problem, const char* source) {
    try {
        NetworkBuilder(*this, problem).build();
        return 1;
    } catch (const std::bad_alloc&) {
    }
    clear_csp();
    load_error = std::string(source) + ": not enough memory for the problem";
    say(load_error);
    return 0;
}

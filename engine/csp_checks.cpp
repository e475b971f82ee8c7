#include "engine/csp_checks.h"

#include <limits>
#include <sstream>

#include "constraints/atleast.h"
#include "constraints/atmost.h"
#include "constraints/binary.h"
#include "constraints/illegal.h"
#include "engine/live_state.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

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

[[noreturn]] void fail(const std::string& reason) {
    throw LoadFailure{reason};
}

std::string str(unsigned long n) {
    return std::to_string(n);
}

// "12 MiB", or "40 KiB" below a mebibyte.
std::string size_text(unsigned long long bytes) {
    return bytes < (1ull << 20) ? std::to_string(bytes >> 10) + " KiB"
                                : std::to_string(bytes >> 20) + " MiB";
}

// Hands checked numbers to a node's own reader: first then second.
void feed(Constraint& node, const std::vector<unsigned>& first,
          const std::vector<unsigned>& second) {
    std::string text;
    for (unsigned v : first)
        text.append(str(v)).append(" ");
    for (unsigned a : second)
        text.append(str(a)).append(" ");
    std::istringstream in(text);
    in >> node;
}

} // namespace

void CspChecks::variable_count(unsigned long long n) {
    if (n > VORIX::MAX_VARIABLES)
        fail(std::to_string(n) + " variables; a problem may have at most " +
             str(VORIX::MAX_VARIABLES));
    // What every variable costs whatever its records: charged before any of it is allocated.
    charge(n * PER_VARIABLE);
}

void CspChecks::reserved_count(unsigned n, unsigned k) {
    // N x K + N reserved numbers follow; a count that does not fit 32 bits would wrap.
    if ((static_cast<unsigned long long>(k) + 1) * n > std::numeric_limits<unsigned>::max())
        fail("N x K + N = " + std::to_string((static_cast<unsigned long long>(k) + 1) * n) +
             " reserved numbers; at most " + str(std::numeric_limits<unsigned>::max()));
}

void CspChecks::domain(unsigned i, unsigned long long size) {
    if (size > Variable::MAX_DOMAIN_SIZE)
        fail("variable " + str(i) + ": domain size " + std::to_string(size) +
             " is above the limit of " + str(Variable::MAX_DOMAIN_SIZE));
    if (size == 0) fail("variable " + str(i) + ": domain size 0");
    charge(sizeof(Variable) + 3 * PER_ALLOCATION +
           size * (sizeof(int) + sizeof(unsigned) + 3 * sizeof(unsigned)));
    if (size > largest_domain_) largest_domain_ = static_cast<unsigned>(size);
}

void CspChecks::begin_records() {
    var_seen_.assign(domains_.size(), 0);
    val_seen_.assign(largest_domain_, 0);
}

void CspChecks::check_variable(unsigned v, const std::string& what) const {
    if (v >= variables())
        fail(what + ": variable " + str(v) + " is not below the number of variables " +
             str(variables()));
}

void CspChecks::check_value(unsigned v, unsigned a, const std::string& what) const {
    const unsigned d = domains_[v];
    if (a >= d)
        fail(what + ": value " + str(a) + " is not below the domain size " + str(d) +
             " of variable " + str(v));
}

void CspChecks::check_distinct_vars(const std::vector<unsigned>& vars, const std::string& what) {
    ++stamp_;
    for (unsigned v : vars) {
        if (var_seen_[v] == stamp_) fail(what + " names variable " + str(v) + " twice");
        var_seen_[v] = stamp_;
    }
}

void CspChecks::check_distinct_vals(const std::vector<unsigned>& vals, const std::string& what) {
    ++stamp_;
    for (unsigned a : vals) {
        if (val_seen_[a] == stamp_) fail(what + " repeats the value " + str(a));
        val_seen_[a] = stamp_;
    }
}

// Refuses a problem that would need more memory than the limit, before it gets it.
void CspChecks::charge(unsigned long long bytes) {
    memory_ += bytes;
    if (memory_ > memory_limit_)
        fail("the problem needs more than " + size_text(memory_limit_) + ", the memory limit (" +
             std::to_string(nodes_) + " constraint nodes read so far need about " +
             size_text(memory_) + ")");
}

void CspChecks::matrix_head(unsigned i, unsigned j) {
    const std::string what = "matrix section " + str(i) + " " + str(j);
    check_variable(i, what);
    check_variable(j, what);
    if (i == j) fail(what + " pairs a variable with itself");
}

void CspChecks::binary_node() {
    charge(sizeof(BinaryC) + PER_NODE + 2 * (PER_ATTACHMENT + 2 * sizeof(unsigned)));
    ++nodes_;
}

void CspChecks::pair(unsigned i, unsigned a, unsigned j, unsigned b) {
    static const std::string what = "record 9000";
    check_variable(i, what);
    check_variable(j, what);
    if (i == j) fail(what + " pairs variable " + str(i) + " with itself");
    check_value(i, a, what);
    check_value(j, b, what);
    binary_node();
}

void CspChecks::cardinality_sizes(unsigned code, unsigned m, unsigned s, unsigned t) {
    const bool at_least = code == 9020;
    const std::string what = "record " + str(code);
    const unsigned n = variables();
    // Sizes first, so that nothing is allocated for a count the problem cannot hold.
    if (m == 0) fail(what + " has no variables");
    if (m > n) fail(what + " has " + str(m) + " variables; the problem has " + str(n));
    if (!at_least && s == 0) fail(what + " has no values");
    if (s > largest_domain_)
        fail(what + " has " + str(s) + " values; the largest domain size is " +
             str(largest_domain_));
    if (at_least && s == largest_domain_) fail(what + ": its set leaves no value outside it");
    if (at_least && t > m) fail(what + ": at least " + str(t) + " of its " + str(m) + " variables");
    flag_bytes_ += n;
    charge(sizeof(AtLeastC) + PER_NODE + 4 * PER_ALLOCATION + n +
           2ull * (static_cast<unsigned long long>(m) + largest_domain_) * sizeof(unsigned) +
           m * PER_ATTACHMENT);
    if (flag_bytes_ > VORIX::MAX_CARDINALITY_FLAGS)
        fail(what + ": the cardinality nodes would need more than " +
             str(VORIX::MAX_CARDINALITY_FLAGS) + " bytes of variable flags");
}

void CspChecks::cardinality_members(unsigned code, const CspProblem::Cardinality& c) {
    const bool at_least = code == 9020;
    const std::string what = "record " + str(code);
    // An at-least node fills its complement from the set as it reads it: check first.
    if (at_least)
        for (unsigned v : c.vars)
            check_variable(v, what);
    for (unsigned a : c.vals)
        if (a >= largest_domain_)
            fail(what + ": value " + str(a) + " is not below the largest domain size " +
                 str(largest_domain_));
    if (!at_least) {
        bool undeclared = false;
        for (unsigned v : c.vars)
            undeclared = undeclared || v >= variables();
        if (undeclared) {
            // An at-most node reports an undeclared variable itself, on stderr.
            AtMostC node(variables(), static_cast<unsigned>(c.vars.size()),
                         static_cast<unsigned>(c.vals.size()), c.bound);
            feed(node, c.vars, c.vals);
            for (unsigned v : c.vars)
                check_variable(v, what);
        }
    }
    check_distinct_vars(c.vars, what);
    check_distinct_vals(c.vals, what);
    ++nodes_;
}

void CspChecks::illegal_size(unsigned k) {
    const std::string what = "record 9050";
    if (k == 0) fail(what + " has arity 0");
    if (k > variables())
        fail(what + " has " + str(k) + " labels; the problem has " + str(variables()) +
             " variables");
    charge(sizeof(IllegalC) + PER_NODE + 3 * PER_ALLOCATION +
           k * (4 * sizeof(unsigned) + 1 + PER_ATTACHMENT));
}

void CspChecks::illegal_labels(const std::vector<CspLabel>& labels) {
    static const std::string what = "record 9050";
    for (const CspLabel& l : labels) {
        check_variable(l.var, what);
        check_value(l.var, l.val, what);
    }
    ++stamp_;
    for (const CspLabel& l : labels) {
        if (var_seen_[l.var] == stamp_) fail(what + " names variable " + str(l.var) + " twice");
        var_seen_[l.var] = stamp_;
    }
    ++nodes_;
}

void check_csp_problem(const CspProblem& p, unsigned long long memory_limit) {
    CspChecks checks(p.domains, memory_limit);
    checks.variable_count(p.domains.size());
    for (std::size_t i = 0; i < p.domains.size(); ++i)
        checks.domain(static_cast<unsigned>(i), p.domains[i]);
    checks.begin_records();
    const std::size_t counts[] = {p.matrices.size(), p.pairs.size(), p.illegal.size(),
                                  p.at_most.size(), p.at_least.size()};
    std::size_t seen[5] = {};
    for (CspProblem::Record kind : p.order)
        ++seen[static_cast<unsigned>(kind)];
    for (unsigned k = 0; k < 5 && !p.order.empty(); ++k)
        if (seen[k] != counts[k])
            fail("the record order names " + std::to_string(seen[k]) + " records of kind " +
                 str(k) + "; the problem holds " + std::to_string(counts[k]));
    p.for_each_record([&](CspProblem::Record kind, std::size_t k) {
        switch (kind) {
        case CspProblem::Record::Matrix: {
            const CspProblem::Matrix& m = p.matrices[k];
            checks.matrix_head(m.first, m.second);
            const std::size_t cells = std::size_t(p.domains[m.first]) * p.domains[m.second];
            if (m.allowed.size() != cells)
                fail("matrix section " + str(m.first) + " " + str(m.second) + " holds " +
                     std::to_string(m.allowed.size()) + " cells; its domains make " +
                     std::to_string(cells));
            for (char cell : m.allowed)
                if (!cell) checks.binary_node();
            break;
        }
        case CspProblem::Record::Pair: {
            const auto& pr = p.pairs[k];
            checks.pair(pr.first.var, pr.first.val, pr.second.var, pr.second.val);
            break;
        }
        case CspProblem::Record::Illegal:
            checks.illegal_size(static_cast<unsigned>(
                std::min<std::size_t>(p.illegal[k].size(), std::numeric_limits<unsigned>::max())));
            checks.illegal_labels(p.illegal[k]);
            break;
        case CspProblem::Record::AtMost:
        case CspProblem::Record::AtLeast: {
            const bool at_least = kind == CspProblem::Record::AtLeast;
            const CspProblem::Cardinality& c = at_least ? p.at_least[k] : p.at_most[k];
            const unsigned code = at_least ? 9020 : 9010;
            const auto clip = [](std::size_t x) {
                return static_cast<unsigned>(
                    std::min<std::size_t>(x, std::numeric_limits<unsigned>::max()));
            };
            checks.cardinality_sizes(code, clip(c.vars.size()), clip(c.vals.size()), c.bound);
            checks.cardinality_members(code, c);
            break;
        }
        }
    });
}

/*
 * Holds a constraint problem against the limits that its nodes rely on, and throws a LoadFailure
 * at the first rule it breaks. The steps share one object's state: the domain sizes that bound
 * each label, the largest of them, stamp tables that find repeats, and a running byte estimate.
 * The order of calls matters: the domains come first, then begin_records, which sizes the stamp
 * tables, and then, for each record, the step that takes its counts before the one that looks at
 * its members. check_csp_problem leads a problem held in memory through that same order, and also
 * compares list lengths that only such a problem has.
 */
#include "engine/csp_checks.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "constraints/all_different.h"
#include "constraints/atleast.h"
#include "constraints/atmost.h"
#include "constraints/binary.h"
#include "constraints/illegal.h"
#include "constraints/linear.h"
#include "constraints/min_max.h"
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

// It never returns, so the lines after a failed test may rely on the test having passed, for
// instance when they use a variable number as an index.
[[noreturn]] void fail(const std::string& reason) {
    throw LoadFailure{reason};
}

std::string str(unsigned long n) {
    return std::to_string(n);
}

// "12 MiB", or "40 KiB" below a mebibyte.
std::string size_text(unsigned long long bytes) {
    // The shifts round down: 1572864 bytes, one and a half mebibytes, reads "1 MiB", and 1000
    // bytes reads "0 KiB".
    return bytes < (1ull << 20) ? std::to_string(bytes >> 10) + " KiB"
                                : std::to_string(bytes >> 20) + " MiB";
}

// Hands checked numbers to a node's own reader: first then second.
void feed(Constraint& node, const std::vector<unsigned>& first,
          const std::vector<unsigned>& second) {
    // With first = {3, 7} and second = {0, 2} the text is "3 7 0 2 ". Nothing marks where one list
    // ends, so the node must already know both counts from its constructor.
    std::string text;
    for (unsigned v : first)
        text.append(str(v)).append(" ");
    for (unsigned a : second)
        text.append(str(a)).append(" ");
    std::istringstream in(text);
    in >> node;
}

} // namespace

// The count is tested before it is multiplied, so an absurd number is refused with the message
// about variables and not the one about memory.
void CspChecks::variable_count(unsigned long long n) {
    if (n > VORIX::MAX_VARIABLES)
        fail(std::to_string(n) + " variables; a problem may have at most " +
             str(VORIX::MAX_VARIABLES));
    // What every variable costs whatever its records: charged before any of it is allocated.
    charge(n * PER_VARIABLE);
}

// The sum is widened before 1 is added, since k = 4294967295 would otherwise become 0. With n =
// 65536, k = 65534 gives 4294901760 and passes, while k = 65535 gives 4294967296, one more than 32
// bits can hold, and is refused.
void CspChecks::reserved_count(unsigned n, unsigned k) {
    // N x K + N reserved numbers follow; a count that does not fit 32 bits would wrap.
    if ((static_cast<unsigned long long>(k) + 1) * n > std::numeric_limits<unsigned>::max())
        fail("N x K + N = " + std::to_string((static_cast<unsigned long long>(k) + 1) * n) +
             " reserved numbers; at most " + str(std::numeric_limits<unsigned>::max()));
}

// Called once for each variable before begin_records, because the largest size found here becomes
// the length of the value stamp table and the bound for the values of cardinality records.
void CspChecks::domain(unsigned i, unsigned long long size) {
    // The limit is tested on the full 64-bit size, ahead of the product and the narrowing cast
    // below.
    if (size > Variable::MAX_DOMAIN_SIZE)
        fail("variable " + str(i) + ": domain size " + std::to_string(size) +
             " is above the limit of " + str(Variable::MAX_DOMAIN_SIZE));
    if (size == 0) fail("variable " + str(i) + ": domain size 0");
    // The share that grows is one int and four unsigned per label; with 4-byte integers a domain
    // of 10 labels adds 200 bytes to the fixed part.
    charge(sizeof(Variable) + 3 * PER_ALLOCATION +
           size * (sizeof(int) + sizeof(unsigned) + 3 * sizeof(unsigned)));
    if (size > largest_domain_) largest_domain_ = static_cast<unsigned>(size);
}

// Needs the complete list of domains: both tables are indexed without a further test, by variable
// number and by value. Zero means "not seen yet", which works because stamp_ is raised before each
// use and so starts at 1.
void CspChecks::begin_records() {
    var_seen_.assign(domains_.size(), 0);
    val_seen_.assign(largest_domain_, 0);
}

void CspChecks::refuse_variable(unsigned v, const std::string& what) const {
    fail(what + ": variable " + str(v) + " is not below the number of variables " +
         str(variables()));
}

// Reads the domain size of v for its message, so v itself must have passed check_variable first.
void CspChecks::refuse_value(unsigned v, unsigned a, const std::string& what) const {
    fail(what + ": value " + str(a) + " is not below the domain size " + str(domains_[v]) +
         " of variable " + str(v));
}

// A new stamp makes every older mark stale at once, so the table is never cleared and a record
// costs only its own length. For {4, 2, 4} the third step finds the current stamp already at 4 and
// refuses. Each number must be below the number of variables before it gets here.
void CspChecks::check_distinct_vars(const std::vector<unsigned>& vars, const std::string& what) {
    ++stamp_;
    for (unsigned v : vars) {
        if (var_seen_[v] == stamp_) fail(what + " names variable " + str(v) + " twice");
        var_seen_[v] = stamp_;
    }
}

// Shares the stamp counter with the variables but marks its own table, so variable 3 and value 3
// in one record do not clash. Each value must be below the largest domain size.
void CspChecks::check_distinct_vals(const std::vector<unsigned>& vals, const std::string& what) {
    ++stamp_;
    for (unsigned a : vals) {
        if (val_seen_[a] == stamp_) fail(what + " repeats the value " + str(a));
        val_seen_[a] = stamp_;
    }
}

// Refuses a problem that would need more memory than the limit, before it gets it.
void CspChecks::charge(unsigned long long bytes) {
    // The total only grows, and a sum equal to the limit still passes. It is raised before the
    // test, so the message includes the part that went too far, while nodes_ counts just the nodes
    // accepted before it.
    memory_ += bytes;
    if (memory_ > memory_limit_)
        fail("the problem needs more than " + size_text(memory_limit_) + ", the memory limit (" +
             std::to_string(nodes_) + " constraint nodes read so far need about " +
             size_text(memory_) + ")");
}

// Must run before the caller multiplies the two domain sizes, because it vouches for both numbers
// as indexes.
void CspChecks::matrix_head(unsigned i, unsigned j) {
    const std::string what = "matrix section " + str(i) + " " + str(j);
    check_variable(i, what);
    check_variable(j, what);
    if (i == j) fail(what + " pairs a variable with itself");
}

// Charged once per forbidden pair, not per matrix: a 10 by 10 matrix that forbids only equal
// values costs 10 nodes.
void CspChecks::binary_node() {
    charge(sizeof(BinaryC) + PER_NODE + 2 * (PER_ATTACHMENT + 2 * sizeof(unsigned)));
    ++nodes_;
}

void CspChecks::pair(unsigned i, unsigned a, unsigned j, unsigned b) {
    // Static because this step runs once for every pair, and the text need not be built each time.
    static const std::string what = "record 9000";
    check_variable(i, what);
    check_variable(j, what);
    if (i == j) fail(what + " pairs variable " + str(i) + " with itself");
    // The values come after both variables, since each value is compared with the domain size of
    // its variable.
    check_value(i, a, what);
    check_value(j, b, what);
    binary_node();
}

// Code 9020 means at least, and its node works with the values outside the given set. That is why
// an empty set is refused only for the other kind, and a full set only for this one.
void CspChecks::cardinality_sizes(unsigned code, unsigned m, unsigned s, unsigned t) {
    const bool at_least = code == 9020;
    const std::string what = "record " + str(code);
    const unsigned n = variables();
    // Sizes first, so that nothing is allocated for a count the problem cannot hold.
    if (m == 0) fail(what + " has no variables");
    // The members must be distinct, so a longer list could not be valid whatever it held.
    if (m > n) fail(what + " has " + str(m) + " variables; the problem has " + str(n));
    if (!at_least && s == 0) fail(what + " has no values");
    if (s > largest_domain_)
        fail(what + " has " + str(s) + " values; the largest domain size is " +
             str(largest_domain_));
    // The values must be distinct and below the largest domain size, so that many of them cover
    // every label. With a largest domain of 4, a set of 3 leaves one value outside and a set of 4
    // leaves none.
    if (at_least && s == largest_domain_) fail(what + ": its set leaves no value outside it");
    if (at_least && t > m) fail(what + ": at least " + str(t) + " of its " + str(m) + " variables");
    // Each node is counted with one flag byte per variable of the whole problem, not per member:
    // 1000 such nodes over 2000 variables come to 2000000 bytes, however short their lists are.
    flag_bytes_ += n;
    // One formula serves both kinds. It uses the largest domain size in place of s, because that
    // bounds the set and its complement alike.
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
    // Values are held against the largest domain, not the domain of each member. With domains of 2
    // and 5 labels, value 4 is accepted for a record that names both variables.
    for (unsigned a : c.vals)
        if (a >= largest_domain_)
            fail(what + ": value " + str(a) + " is not below the largest domain size " +
                 str(largest_domain_));
    if (!at_least) {
        bool undeclared = false;
        for (unsigned v : c.vars)
            undeclared = undeclared || v >= variables();
        // The node is built for its report alone and is dropped at the end of this block; it never
        // joins the problem.
        if (undeclared) {
            // An at-most node reports an undeclared variable itself, on stderr.
            AtMostC node(variables(), static_cast<unsigned>(c.vars.size()),
                         static_cast<unsigned>(c.vals.size()), c.bound);
            feed(node, c.vars, c.vals);
            // At least one variable is known to be undeclared, so this loop ends in a refusal and
            // the stamp tables below are not indexed out of range.
            for (unsigned v : c.vars)
                check_variable(v, what);
        }
    }
    // By now both kinds have had their variables and values range-checked, which the two stamp
    // tables need.
    check_distinct_vars(c.vars, what);
    check_distinct_vals(c.vals, what);
    ++nodes_;
}

// The labels must name distinct variables, so an arity above the number of variables is refused by
// its count alone, before the charge.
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
    // A second pass, so that each label is known to be in range before its variable indexes the
    // stamp table. A variable named twice is refused even when both labels carry the same value.
    ++stamp_;
    for (const CspLabel& l : labels) {
        if (var_seen_[l.var] == stamp_) fail(what + " names variable " + str(l.var) + " twice");
        var_seen_[l.var] = stamp_;
    }
    ++nodes_;
}

// The measured kinds: a linear node keeps a share per label of its terms, an all-different
// node a count per label number.
void CspChecks::linear_head(unsigned n, unsigned relation) {
    // Charges only the fixed part of the node; linear_variable adds the share of each term, which
    // depends on the domain of its variable.
    const std::string what = "record 9030";
    if (n == 0) fail(what + " has no terms");
    if (n > variables())
        fail(what + " has " + str(n) + " terms; the problem has " + str(variables()) +
             " variables");
    if (relation > 2)
        fail(what + ": relation " + str(relation) + " is not 0 (<=), 1 (=) or 2 (!=)");
    charge(sizeof(LinearC) + PER_NODE + 6 * PER_ALLOCATION);
}

void CspChecks::linear_variable(unsigned v) {
    // The test comes first because the charge reads the domain size of v.
    check_variable(v, "record 9030");
    charge(domains_[v] * 2 * sizeof(long long) + PER_ATTACHMENT + 5 * sizeof(unsigned) +
           sizeof(long long));
}

void CspChecks::linear_terms(const CspProblem::Linear& l) {
    const std::string what = "record 9030";
    std::vector<unsigned> vars;
    // An upper bound on the absolute value of the sum, whichever labels are chosen: each term adds
    // its coefficient's size times its largest value's size. Coefficient 3 over {-5, 2} and
    // coefficient -2 over {0, 4} give 15 + 8 = 23.
    unsigned long long reach = 0;
    for (const CspProblem::Linear::Term& t : l.terms) {
        vars.push_back(t.var);
        unsigned long long most = 0;
        // Widened before the sign is changed, because the lowest int has no positive counterpart
        // in an int.
        for (int x : t.values)
            most = std::max(
                most, static_cast<unsigned long long>(x < 0 ? -static_cast<long long>(x) : x));
        const long long c = t.coefficient;
        reach += static_cast<unsigned long long>(c < 0 ? -c : c) * most;
        // Tested after each term, so the total is at most 2^62 whenever the next term is added.
        if (reach > (1ull << 62)) fail(what + ": its sum could pass 2^62");
    }
    // Relies on linear_variable having passed each variable, since the numbers index the stamp
    // table here.
    check_distinct_vars(vars, what);
    if (l.bound > (1ll << 62) || l.bound < -(1ll << 62)) fail(what + ": its bound is beyond 2^62");
    ++nodes_;
}

void CspChecks::all_different_size(unsigned m) {
    const std::string what = "record 9040";
    if (m == 0) fail(what + " has no variables");
    if (m > variables())
        fail(what + " has " + str(m) + " variables; the problem has " + str(variables()));
    // Besides the share per member there is one count per label number up to the largest domain,
    // even when the members' own domains are smaller.
    charge(sizeof(AllDifferentC) + PER_NODE + 5 * PER_ALLOCATION +
           static_cast<unsigned long long>(m) * (PER_ATTACHMENT + 5 * sizeof(unsigned)) +
           largest_domain_ * sizeof(unsigned));
}

void CspChecks::all_different_vars(const std::vector<unsigned>& vars) {
    const std::string what = "record 9040";
    for (unsigned v : vars)
        check_variable(v, what);
    check_distinct_vars(vars, what);
    ++nodes_;
}

// An element node keeps a value per label and the entries; a min/max node also a rank per
// label and a count per rank.
void CspChecks::valued_head(unsigned code, unsigned m, unsigned long long n) {
    // Both kinds are charged with the size of the min/max node. For 9070 n is 0, so the part for
    // the entries drops out.
    const std::string what = "record " + str(code);
    if (m < 2) fail(what + " needs 2 variables at least; it has " + str(m));
    if (m > variables())
        fail(what + " has " + str(m) + " variables; the problem has " + str(variables()));
    if (code == 9060 && n == 0) fail(what + " has no entries");
    // Keeps the product with the entry size far from the 64-bit limit; 2^31 entries exactly still
    // pass this test.
    if (n > (1ull << 31)) fail(what + " has " + std::to_string(n) + " entries");
    charge(sizeof(MinMaxC) + PER_NODE + 8 * PER_ALLOCATION + n * sizeof(ElementC::Entry));
}

void CspChecks::valued_variable(unsigned code, unsigned v) {
    check_variable(v, "record " + str(code));
    // The same charge for both codes, so an element variable also pays for the ranks that only a
    // min/max node keeps.
    charge(domains_[v] * (2 * sizeof(long long) + 2 * sizeof(unsigned) + sizeof(int)) +
           PER_ATTACHMENT + 5 * sizeof(unsigned));
}

void CspChecks::element_record(const CspProblem::Element& e) {
    const std::string what = "record 9060";
    std::vector<unsigned> vars;
    for (const CspProblem::Valued& x : e.vars)
        vars.push_back(x.var);
    check_distinct_vars(vars, what);
    if (e.base > (1ll << 62) || e.base < -(1ll << 62)) fail(what + ": its base is beyond 2^62");
    // An entry is either a constant or a position in this record's own variable list, not a
    // variable number. With variables {7, 3, 9}, position 2 stands for variable 9 and position 3
    // is refused.
    for (const CspProblem::Element::Entry& entry : e.entries)
        if (entry.variable &&
            (entry.value < 0 || entry.value >= static_cast<long long>(vars.size())))
            fail(what + ": an entry names position " + std::to_string(entry.value) + " of " +
                 str(vars.size()) + " variables");
        else if (!entry.variable && (entry.value > (1ll << 62) || entry.value < -(1ll << 62)))
            fail(what + ": an entry is beyond 2^62");
    ++nodes_;
}

void CspChecks::min_max_record(const CspProblem::MinMax& m) {
    std::vector<unsigned> vars;
    for (const CspProblem::Valued& x : m.vars)
        vars.push_back(x.var);
    // Each variable must have been through valued_variable, because the stamp table is indexed
    // without a range test.
    check_distinct_vars(vars, "record 9070");
    ++nodes_;
}

void check_csp_problem(const CspProblem& p, unsigned long long memory_limit) {
    CspChecks checks(p.domains, memory_limit);
    checks.variable_count(p.domains.size());
    for (std::size_t i = 0; i < p.domains.size(); ++i)
        checks.domain(static_cast<unsigned>(i), p.domains[i]);
    checks.begin_records();
    // The lists stand in the numeric order of CspProblem::Record, since seen is indexed by that
    // number and compared place by place. A new kind needs its entry at the matching place.
    const std::size_t counts[] = {p.matrices.size(),      p.pairs.size(),    p.illegal.size(),
                                  p.at_most.size(),       p.at_least.size(), p.linear.size(),
                                  p.all_different.size(), p.element.size(),  p.min_max.size()};
    std::size_t seen[CspProblem::RECORD_KINDS] = {};
    for (CspProblem::Record kind : p.order)
        ++seen[static_cast<unsigned>(kind)];
    // An empty order skips the comparison. Otherwise each kind must be named exactly as often as
    // its list is long: one pair with an order that names it twice is refused, and so is a pair
    // the order leaves out.
    for (unsigned k = 0; k < CspProblem::RECORD_KINDS && !p.order.empty(); ++k)
        if (seen[k] != counts[k])
            fail("the record order names " + std::to_string(seen[k]) + " records of kind " +
                 str(k) + "; the problem holds " + std::to_string(counts[k]));
    // Here k is the index within the list of that kind, not the place in the overall order.
    p.for_each_record([&](CspProblem::Record kind, std::size_t k) {
        switch (kind) {
        case CspProblem::Record::Matrix: {
            const CspProblem::Matrix& m = p.matrices[k];
            checks.matrix_head(m.first, m.second);
            // Widened before the product so that it does not wrap in 32 bits. Domains of 3 and 4
            // labels require 12 cells.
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
            // Clipped, not just cast: a length of 2^32 + 2 would shrink to 2 and could pass, while
            // the clipped value stays huge. The other kinds clip their lengths for the same
            // reason.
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
        case CspProblem::Record::Linear: {
            const CspProblem::Linear& l = p.linear[k];
            checks.linear_head(static_cast<unsigned>(std::min<std::size_t>(
                                   l.terms.size(), std::numeric_limits<unsigned>::max())),
                               l.relation);
            for (const CspProblem::Linear::Term& t : l.terms) {
                checks.linear_variable(t.var);
                // Each label needs its own value. The comparison may index the domains only
                // because linear_variable has just accepted the variable.
                if (t.values.size() != p.domains[t.var])
                    fail("record 9030: variable " + str(t.var) + " has " +
                         std::to_string(p.domains[t.var]) + " labels and " +
                         std::to_string(t.values.size()) + " values");
            }
            // Runs after the loop, when every term's variable is known to be in range.
            checks.linear_terms(l);
            break;
        }
        case CspProblem::Record::AllDifferent:
            checks.all_different_size(static_cast<unsigned>(std::min<std::size_t>(
                p.all_different[k].size(), std::numeric_limits<unsigned>::max())));
            checks.all_different_vars(p.all_different[k]);
            break;
        case CspProblem::Record::Element:
        case CspProblem::Record::MinMax: {
            const bool element = kind == CspProblem::Record::Element;
            const unsigned code = element ? 9060 : 9070;
            const auto& vars = element ? p.element[k].vars : p.min_max[k].vars;
            checks.valued_head(code,
                               static_cast<unsigned>(std::min<std::size_t>(
                                   vars.size(), std::numeric_limits<unsigned>::max())),
                               element ? p.element[k].entries.size() : 0);
            for (const CspProblem::Valued& x : vars) {
                checks.valued_variable(code, x.var);
                // As with linear terms, valued_variable must accept the variable before its domain
                // size is looked up.
                if (x.values.size() != p.domains[x.var])
                    fail("record " + str(code) + ": variable " + str(x.var) + " has " +
                         std::to_string(p.domains[x.var]) + " labels and " +
                         std::to_string(x.values.size()) + " values");
            }
            // The whole-record step comes last: it stamps variables that the loop above has
            // range-checked, and it counts the node as accepted.
            if (element)
                checks.element_record(p.element[k]);
            else
                checks.min_max_record(p.min_max[k]);
            break;
        }
        }
    });
}

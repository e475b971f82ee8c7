/*
 * Tests pruning, the complete search, the greedy start and the network start against answers known
 * by other means. Random problems come from a seeded generator, a brute-force pass lists their
 * solutions, and that list is the reference for the solvers. What a record means is settled by one
 * checker, which both the brute force and the solver checks call, so a new kind of record has to
 * be taught to it as well as to the generator. Smaller hand-made problems pin exact results. The
 * network tests depend on the order of random draws: the generator is seeded first, then the
 * network is initiated, then it iterates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/rand48.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "search/complete_search.h"
#include "search/greedy_start.h"
#include "search/network_start.h"
#include "search/problem_index.h"
#include "search/pruning.h"

namespace {

// Every record of the problem holds under the assignment.
bool satisfies(const CspProblem& p, const std::vector<unsigned>& a) {
    for (const CspProblem::Matrix& m : p.matrices) {
        // Rows belong to the first variable and columns to the second: with 3 labels in the second
        // domain, labels 2 and 1 read entry 2 * 3 + 1 = 7. An entry past the end of a short table
        // counts as allowed.
        const std::size_t at = std::size_t(a[m.first]) * p.domains[m.second] + a[m.second];
        if (at < m.allowed.size() && !m.allowed[at]) return false;
    }
    for (const auto& pair : p.pairs)
        if (a[pair.first.var] == pair.first.val && a[pair.second.var] == pair.second.val)
            return false;
    for (const auto& tuple : p.illegal) {
        // Starts true, so a tuple without labels would reject every assignment. random_problem
        // puts at least one label in each tuple.
        bool all = true;
        for (const CspLabel& l : tuple)
            all = all && a[l.var] == l.val;
        if (all) return false;
    }
    // Counts variables, not matches: the break leaves the value list at the first hit, so a value
    // listed twice still counts its variable once.
    auto count = [&](const CspProblem::Cardinality& c) {
        unsigned n = 0;
        for (unsigned v : c.vars)
            for (unsigned val : c.vals)
                if (a[v] == val) {
                    ++n;
                    break;
                }
        return n;
    };
    for (const auto& c : p.at_most)
        if (count(c) > c.bound) return false;
    for (const auto& c : p.at_least)
        if (count(c) < c.bound) return false;
    for (const CspProblem::Linear& l : p.linear) {
        // The sum runs over the numbers that the labels stand for, not over the labels. A record
        // with no terms has sum 0, so it fails as AtMost with bound -1 and holds as Equal with
        // bound 0.
        long long sum = 0;
        for (const auto& t : l.terms)
            sum += static_cast<long long>(t.coefficient) * t.values[a[t.var]];
        if (l.relation == CspProblem::Linear::AtMost && sum > l.bound) return false;
        if (l.relation == CspProblem::Linear::Equal && sum != l.bound) return false;
        if (l.relation == CspProblem::Linear::NotEqual && sum == l.bound) return false;
    }
    // Compares label numbers, unlike the element and min/max records below, which compare the
    // values behind the labels.
    for (const auto& group : p.all_different)
        for (std::size_t i = 0; i < group.size(); ++i)
            for (std::size_t j = i + 1; j < group.size(); ++j)
                if (a[group[i]] == a[group[j]]) return false;
    auto value = [&](const CspProblem::Valued& x) { return x.values[a[x.var]]; };
    // vars[0] selects an entry and vars[1] must equal it. With base 1, a selector value of 1 reads
    // entry 0, and a value of 0 gives -1, which fails the record instead of reading outside the
    // entries. A variable entry holds a position in e.vars, not a variable number of the problem.
    for (const CspProblem::Element& e : p.element) {
        const long long at = value(e.vars[0]) - e.base;
        if (at < 0 || at >= static_cast<long long>(e.entries.size())) return false;
        const CspProblem::Element::Entry& entry = e.entries[at];
        if (value(e.vars[1]) != (entry.variable ? value(e.vars[entry.value]) : entry.value))
            return false;
    }
    // vars[0] is the result and the rest are inputs. There must be at least one input, since the
    // extreme of an empty range is the end iterator, which may not be dereferenced;
    // some_variables(2) guarantees it for drawn records.
    for (const CspProblem::MinMax& m : p.min_max) {
        std::vector<int> inputs;
        for (std::size_t i = 1; i < m.vars.size(); ++i)
            inputs.push_back(value(m.vars[i]));
        const int extreme = m.maximum ? *std::max_element(inputs.begin(), inputs.end())
                                      : *std::min_element(inputs.begin(), inputs.end());
        if (value(m.vars[0]) != extreme) return false;
    }
    return true;
}

// Every solution, by trying every assignment.
std::vector<std::vector<unsigned>> all_solutions(const CspProblem& p) {
    std::vector<std::vector<unsigned>> out;
    // Counts like an odometer whose fastest wheel is variable 0: domains {2, 3} give 00, 10, 01,
    // 11, 02, 12. It ends when the carry passes the last variable. Each domain needs at least one
    // label, or its wheel misses the turning point. The work is the product of the domain sizes,
    // at most 4^7 = 16384 assignments for the shapes below.
    std::vector<unsigned> a(p.domains.size(), 0);
    for (;;) {
        if (satisfies(p, a)) out.push_back(a);
        std::size_t i = 0;
        while (i < a.size() && ++a[i] == p.domains[i])
            a[i++] = 0;
        if (i == a.size()) return out;
    }
}

// How the random problems of a differential test are drawn: at most this many records of
// each kind (0: none), domains of d_min..d_max labels; a colouring draws edges as forbidden
// pairs of equal colours over one domain size, whose values are then interchangeable.
struct Shape {
    const char* name;
    unsigned vars_min, vars_max, d_min, d_max;
    // Two limits serve more than one list: cardinality is applied once to at-most and once to
    // at-least records, while element_min_max is one total shared by both kinds. pairs is not read
    // for a colouring, whose pairs come from its edges.
    unsigned matrices, pairs, illegal, cardinality, linear, all_different, element_min_max;
    bool colouring;
    long seeds;
};

// A small problem of the shape, drawn from seed.
CspProblem random_problem(const Shape& shape, long seed) {
    // All draws come from this one generator in a fixed order, so a shape and a seed name one
    // problem. Adding, dropping or moving a draw changes what the later ones produce, and with it
    // the problems that the network tests pick by seeds 7 and 14.
    Rand48 r;
    r.seed(seed);
    CspProblem p;
    const unsigned n = shape.vars_min + r.below(shape.vars_max - shape.vars_min + 1);
    // Drawn for every shape but used only by a colouring, where all variables share one domain
    // size; other shapes draw a size for each variable.
    const unsigned d = shape.d_min + r.below(shape.d_max - shape.d_min + 1);
    for (unsigned v = 0; v < n; ++v)
        p.domains.push_back(shape.colouring ? d
                                            : shape.d_min + r.below(shape.d_max - shape.d_min + 1));
    auto label = [&] {
        CspLabel l;
        l.var = r.below(n);
        l.val = r.below(p.domains[l.var]);
        return l;
    };
    // A variable different from v: the offset is 1 to n - 1, so it cannot come back to v. With n =
    // 4 and v = 3 the results are 0, 1 and 2. It needs n of at least 2.
    auto other = [&](unsigned v) { return (v + 1 + r.below(n - 1)) % n; };
    for (unsigned k = r.below(shape.matrices + 1); k > 0; --k) {
        CspProblem::Matrix m;
        m.first = r.below(n);
        m.second = other(m.first);
        m.allowed.resize(p.domains[m.first] * p.domains[m.second]);
        for (std::size_t i = 0; i < m.allowed.size(); ++i) {
            // The table is flat, so the row is i divided by the column count and the column is the
            // remainder: with 3 columns, entry 4 is row 1, column 1. Clearing just these entries
            // makes a colouring's matrix a not-equal; other shapes allow each entry 7 times in 10.
            const bool diagonal = i / p.domains[m.second] == i % p.domains[m.second];
            m.allowed[i] = shape.colouring ? !diagonal : r.below(10) < 7;
        }
        p.matrices.push_back(m);
    }
    if (shape.colouring) {
        // Each pair of variables is an edge 4 times in 10, and an edge adds d forbidden pairs, one
        // for each colour. Leaving out a colour would let both ends share it and make the colours
        // no longer interchangeable.
        for (unsigned u = 0; u < n; ++u)
            for (unsigned v = u + 1; v < n; ++v)
                if (r.below(10) < 4)
                    for (unsigned c = 0; c < d; ++c)
                        p.pairs.push_back({{u, c}, {v, c}});
    } else {
        for (unsigned k = r.below(shape.pairs + 1); k > 0; --k) {
            const CspLabel a = label(), b = label();
            // Two labels of one variable are dropped rather than drawn again, so a problem can
            // have fewer pairs than were counted out.
            if (a.var != b.var) p.pairs.push_back({a, b});
        }
    }
    for (unsigned k = r.below(shape.illegal + 1); k > 0; --k) {
        std::vector<CspLabel> tuple;
        // Draws one to three labels and drops those of a variable already named. The first is kept
        // in any case, so the tuple is not empty.
        for (unsigned j = 1 + r.below(3); j > 0; --j) {
            const CspLabel l = label();
            bool named = false; // a tuple names a variable once
            for (const CspLabel& t : tuple)
                named = named || t.var == l.var;
            if (!named) tuple.push_back(l);
        }
        p.illegal.push_back(tuple);
    }
    for (int kind = 0; kind < 2; ++kind)
        for (unsigned k = r.below(shape.cardinality + 1); k > 0; --k) {
            CspProblem::Cardinality c;
            for (unsigned v = 0; v < n; ++v)
                if (r.below(2)) c.vars.push_back(v);
            // Labels 0 and 1 exist in every domain because each shape used here has a d_min of at
            // least 2.
            c.vals = {0};
            if (r.below(2)) c.vals.push_back(1);
            // From 0 to the number of variables named, so an at-least record cannot ask for more
            // variables than it has. With no variables the bound is 0 and the record holds
            // trivially.
            c.bound = r.below(static_cast<unsigned>(c.vars.size()) + 1);
            (kind ? p.at_least : p.at_most).push_back(c);
        }
    for (unsigned k = r.below(shape.linear + 1); k > 0; --k) {
        CspProblem::Linear l;
        for (unsigned v = 0; v < n; ++v) {
            if (r.below(2)) continue;
            CspProblem::Linear::Term t;
            t.var = v;
            // -1 half of the time, otherwise 1 or 2. The mixed signs mean that a larger value can
            // lower the sum, which a bound calculation has to allow for.
            t.coefficient = r.below(2) ? 1 + static_cast<int>(r.below(2)) : -1;
            for (unsigned a = 0; a < p.domains[v]; ++a)
                t.values.push_back(static_cast<int>(r.below(5)) - 1);
            l.terms.push_back(t);
        }
        // The cast relies on Relation having exactly the values 0, 1 and 2; a new relation needs a
        // wider draw here and a test in satisfies.
        l.relation = static_cast<CspProblem::Linear::Relation>(r.below(3));
        l.bound = static_cast<long long>(r.below(7)) - 1;
        p.linear.push_back(l);
    }
    for (unsigned k = r.below(shape.all_different + 1); k > 0; --k) {
        std::vector<unsigned> group;
        for (unsigned v = 0; v < n; ++v)
            if (r.below(3) == 0) group.push_back(v);
        // A group of one variable or none forbids nothing, so it is left out.
        if (group.size() >= 2) p.all_different.push_back(group);
    }
    // Element and min/max records over distinct variables; a colouring's values are its
    // labels' numbers, so that these records tell the colours apart.
    auto valued = [&](std::vector<unsigned>& unused) {
        const unsigned at = r.below(static_cast<unsigned>(unused.size()));
        CspProblem::Valued x;
        x.var = unused[at];
        // Taking the variable out of the list is what keeps the variables of one record distinct.
        unused.erase(unused.begin() + at);
        // Outside a colouring the values lie in -1 to 2 and may repeat, so different labels of a
        // variable can stand for the same number.
        for (unsigned a = 0; a < p.domains[x.var]; ++a)
            x.values.push_back(shape.colouring ? static_cast<int>(a)
                                               : static_cast<int>(r.below(4)) - 1);
        return x;
    };
    auto some_variables = [&](std::size_t fewest) {
        std::vector<unsigned> unused(n);
        for (unsigned v = 0; v < n; ++v)
            unused[v] = v;
        std::vector<CspProblem::Valued> vars;
        // Between fewest and n variables. The subtraction is unsigned and would wrap if n were
        // below fewest, hence the n >= 2 test in the loop that calls this.
        const std::size_t count = fewest + r.below(static_cast<unsigned>(n - fewest + 1));
        while (vars.size() < count)
            vars.push_back(valued(unused));
        return vars;
    };
    for (unsigned k = r.below(shape.element_min_max + 1); k > 0 && n >= 2; --k) {
        if (r.below(2)) {
            CspProblem::Element e;
            e.vars = some_variables(2);
            e.base = r.below(2);
            for (unsigned j = 1 + r.below(3); j > 0; --j) {
                CspProblem::Element::Entry entry;
                entry.variable = r.below(2);
                // A variable entry may point at position 0 or 1, so the selected entry can be the
                // selector or the result itself.
                entry.value = entry.variable ? r.below(static_cast<unsigned>(e.vars.size()))
                                             : static_cast<long long>(r.below(4)) - 1;
                e.entries.push_back(entry);
            }
            p.element.push_back(e);
        } else {
            CspProblem::MinMax m;
            m.maximum = r.below(2);
            m.vars = some_variables(2);
            p.min_max.push_back(m);
        }
    }
    return p;
}

// Labels of a set, as text: "v=a" of each label still there.
std::string labels_of(const CspProblem& p, const LabelSet& s) {
    // Labels come in order of variable, then value, and each one is followed by a space. Expected
    // texts must therefore end in a space too, as in "0=0 1=1 ".
    std::string text;
    for (unsigned v = 0; v < p.domains.size(); ++v)
        for (unsigned a = 0; a < p.domains[v]; ++a)
            if (s.has(v, a)) text += std::to_string(v) + "=" + std::to_string(a) + " ";
    return text;
}

// Both variables must have d labels, since the table is d by d. For d = 3 it clears entries 0, 4
// and 8. Callers with unequal domains replace the table afterwards.
CspProblem::Matrix not_equal(unsigned x, unsigned y, unsigned d) {
    CspProblem::Matrix m;
    m.first = x;
    m.second = y;
    m.allowed.assign(d * d, 1);
    for (unsigned a = 0; a < d; ++a)
        m.allowed[a * d + a] = 0;
    return m;
}

struct PruneCase {
    const char* what;
    CspProblem problem;
    const char* left; // the labels pruning keeps, or nullptr: unsatisfiable
};

TEST(Pruning, RemovesWhatTheRecordsForce) {
    std::vector<PruneCase> cases;
    { // x in {0}, x != y, y != z, z in {0,1}: y loses 0, z loses 1, ...
        CspProblem p;
        p.domains = {1, 2, 2};
        // The size passed here does not matter, because the next line replaces the table with one
        // of 1 row and 2 columns.
        p.matrices = {not_equal(0, 1, 1)};
        p.matrices[0].allowed = {0, 1}; // x=0 forbids y=0
        p.matrices.push_back(not_equal(1, 2, 2));
        cases.push_back({"a chain of matrices", p, "0=0 1=1 2=0 "});
    }
    { // a forbidden pair beside a fixed variable
        CspProblem p;
        p.domains = {1, 3};
        p.pairs = {{{0, 0}, {1, 2}}};
        cases.push_back({"a pair", p, "0=0 1=0 1=1 "});
    }
    { // a unit illegal tuple, then a tuple whose other label is certain
        CspProblem p;
        p.domains = {2, 2};
        p.illegal = {{{0, 1}}, {{0, 0}, {1, 1}}};
        cases.push_back({"illegal tuples", p, "0=0 1=0 "});
    }
    { // at most 1 of three takes 0, and one must: the others lose 0
        CspProblem p;
        p.domains = {1, 2, 2};
        p.at_most = {{{0, 1, 2}, {0}, 1}};
        cases.push_back({"a full at-most", p, "0=0 1=1 2=1 "});
    }
    { // at least 2 of three take 0, and one cannot: the other two must
        CspProblem p;
        p.domains = {2, 3, 3};
        p.at_least = {{{0, 1, 2}, {0}, 2}};
        p.illegal = {{{0, 0}}};
        cases.push_back({"an at-least that needs all", p, "0=1 1=0 2=0 "});
    }
    { // a fixed label forbids the only label of another variable
        CspProblem p;
        p.domains = {1, 1};
        p.pairs = {{{0, 0}, {1, 0}}};
        cases.push_back({"two fixed labels that exclude each other", p, nullptr});
    }
    for (const PruneCase& c : cases) {
        ProblemIndex index(c.problem);
        // Starts with every label of every domain; prune then narrows this set in place.
        LabelSet labels(c.problem.domains);
        const PruneOutcome out = prune(index, labels);
        // For an unsatisfiable case only the verdict is checked, not which labels happen to be
        // left.
        if (!c.left) {
            EXPECT_TRUE(out.unsatisfiable) << c.what;
            continue;
        }
        ASSERT_FALSE(out.unsatisfiable) << c.what;
        EXPECT_EQ(labels_of(c.problem, labels), c.left) << c.what;
    }
}

TEST(CompleteSearch, StopsAtItsNodeBudget) {
    // pigeons: 7 variables of 6 values, all different (no solution, many nodes to prove it)
    CspProblem p;
    p.domains.assign(7, 6);
    for (unsigned x = 0; x < 7; ++x)
        for (unsigned y = x + 1; y < 7; ++y)
            p.matrices.push_back(not_equal(x, y, 6));
    ProblemIndex index(p);
    CompleteSettings settings;
    settings.break_value_symmetry = false; // else the pigeons are alike and quickly counted
    settings.max_nodes = 50;
    // A default LabelSet means that no pruning is applied, so all labels are open to the search.
    CompleteSearch search(index, LabelSet(), settings);
    // Running out of nodes proves nothing, so the answer must be Undecided although the problem
    // has no solution.
    EXPECT_EQ(search.solve(), CompleteOutcome::Undecided);
    EXPECT_LE(search.stats().nodes, 50u);
    // Zero lifts the limit: the same search must now run to its end and prove that no solution
    // exists.
    settings.max_nodes = 0;
    CompleteSearch whole(index, LabelSet(), settings);
    EXPECT_EQ(whole.solve(), CompleteOutcome::Unsatisfiable);
}

TEST(GreedyStart, SettlesTheMostConstrainedFirst) {
    // A path 0 - 1 - 2 of not-equal over 2 values, and variable 1 in a unit illegal tuple
    // on value 0: 1 is settled first (it touches the most records) on value 1 (value 0 is
    // forbidden), then 0 and 2 have one free label each: value 0.
    CspProblem p;
    p.domains = {2, 2, 2};
    p.matrices = {not_equal(0, 1, 2), not_equal(1, 2, 2)};
    p.illegal = {{{1, 0}}};
    ProblemIndex index(p);
    LabelSet pruned(p.domains);
    ASSERT_FALSE(prune(index, pruned).unsatisfiable);
    // Variables 0 and 2 tie once 1 is settled, but either order gives the same labels, so the
    // result may not depend on the seed. The generator runs on between the three calls, which
    // gives each of them different draws.
    for (long seed = 1; seed <= 3; ++seed) {
        Rand48 random;
        random.seed(seed);
        EXPECT_EQ(greedy_start(index, LabelSet(), random), (std::vector<unsigned>{0, 1, 0}));
        EXPECT_EQ(greedy_start(index, pruned, random), (std::vector<unsigned>{0, 1, 0}));
        EXPECT_EQ(greedy_start(index, LabelSet(), random, GreedyLabel::Lowest),
                  (std::vector<unsigned>{0, 1, 0}));
    }
}

TEST(GreedyStart, ColoursABipartiteGraphAtOnce) {
    // A grid graph 6 x 6 with 2 colours: the saturation order never meets a conflict.
    CspProblem p;
    p.domains.assign(36, 2);
    for (unsigned r = 0; r < 6; ++r)
        for (unsigned c = 0; c < 6; ++c) {
            // Each cell links only to its right and lower neighbour, so every edge appears once: 2
            // * 6 * 5 = 60 matrices.
            if (c + 1 < 6) p.matrices.push_back(not_equal(r * 6 + c, r * 6 + c + 1, 2));
            if (r + 1 < 6) p.matrices.push_back(not_equal(r * 6 + c, r * 6 + c + 6, 2));
        }
    ProblemIndex index(p);
    for (long seed = 1; seed <= 5; ++seed) {
        Rand48 random;
        random.seed(seed);
        // The grid has two valid colourings, one the swap of the other, so the start is checked
        // against the records and not against one fixed answer.
        EXPECT_TRUE(satisfies(p, greedy_start(index, LabelSet(), random)));
    }
}

// The problem loaded into a network.
void load(VORIX& network, const CspProblem& p) {
    // A fatal assertion may stand only in a function returning void, so the network is passed in
    // by reference. A failure ends this helper, not the test that called it.
    ASSERT_EQ(network.load(p, "test"), 1) << network.load_error;
}

std::vector<unsigned> labels_on(const VORIX& network) {
    std::vector<unsigned> out;
    for (unsigned v = 0; v < network.num_variables; ++v)
        out.push_back(network.variables[v]->value);
    return out;
}

// Every small random problem against brute force: the complete search's answer (with and
// without pruning, with its choices as they are and plain), its enumeration, the labels
// pruning keeps, and the greedy starts, repeatable by seed.
class Differential : public ::testing::TestWithParam<Shape> {};

TEST_P(Differential, AgreesWithBruteForce) {
    const Shape& shape = GetParam();
    for (long seed = 1; seed <= shape.seeds; ++seed) {
        // Adds the shape and seed to each failure message, which is enough to draw the same
        // problem again.
        SCOPED_TRACE(std::string(shape.name) + ", seed " + std::to_string(seed));
        const CspProblem p = random_problem(shape, seed);
        auto solutions = all_solutions(p);
        // The brute force varies variable 0 fastest, so its list is not in sorted order; both
        // lists are sorted before they are compared.
        std::sort(solutions.begin(), solutions.end());
        ProblemIndex index(p);
        LabelSet left(p.domains);
        const bool proved = prune(index, left).unsatisfiable;
        // Checked in one direction only: pruning may fail to notice that a problem has no
        // solution, but a proof it does give must be right.
        if (proved) {
            EXPECT_TRUE(solutions.empty());
        }
        // Pruning may keep labels that no solution uses, but it may not remove one that some
        // solution does.
        for (const auto& s : solutions)
            for (unsigned v = 0; v < s.size() && !proved; ++v)
                ASSERT_TRUE(left.has(v, s[v])) << "pruning removed " << v << "=" << s[v];
        for (int variant = 0; variant < 4; ++variant) {
            // Bit 0 selects the pruned labels and bit 1 the plain choices, so variant 3 has both.
            // Variants 1 and 3 are skipped once pruning has proved the problem unsatisfiable.
            const bool pruned = variant & 1, plain = variant & 2;
            if (pruned && proved) continue;
            const LabelSet labels = pruned ? left : LabelSet();
            CompleteSettings settings;
            settings.restart_base = 2; // many restarts, even on these
            settings.seed = seed;
            settings.value_order = !plain;
            settings.break_value_symmetry = !plain;
            CompleteSearch search(index, labels, settings);
            const CompleteOutcome out = search.solve();
            if (solutions.empty()) {
                EXPECT_EQ(out, CompleteOutcome::Unsatisfiable) << "variant " << variant;
            } else {
                ASSERT_EQ(out, CompleteOutcome::Solved) << "variant " << variant;
                EXPECT_TRUE(satisfies(p, search.solution())) << "variant " << variant;
            }
            CompleteSearch all(index, labels, settings); // every solution once
            std::vector<std::vector<unsigned>> found;
            // Returning true asks for the next solution. The expected end is Unsatisfiable even
            // when solutions were found, because nothing remains after the last one.
            EXPECT_EQ(all.enumerate([&](const std::vector<unsigned>& s) {
                found.push_back(s);
                return true;
            }),
                      CompleteOutcome::Unsatisfiable);
            std::sort(found.begin(), found.end());
            // Comparing whole sorted lists catches missing, wrong and repeated solutions alike. It
            // also requires variants 0 and 1, which break value symmetry, to report every solution
            // and not just one of each interchangeable set.
            EXPECT_EQ(found, solutions) << "variant " << variant;
        }
        for (GreedyLabel rule : {GreedyLabel::Drawn, GreedyLabel::Lowest}) {
            // Two generators with equal seeds show that the start depends only on its inputs and
            // draws. A greedy start may break records, so only its size and label ranges are
            // checked here.
            Rand48 a, b;
            a.seed(seed);
            b.seed(seed);
            const std::vector<unsigned> first = greedy_start(index, LabelSet(), a, rule);
            EXPECT_EQ(first, greedy_start(index, LabelSet(), b, rule));
            ASSERT_EQ(first.size(), p.domains.size());
            for (unsigned v = 0; v < first.size(); ++v)
                EXPECT_LT(first[v], p.domains[v]);
            if (proved) continue;
            const std::vector<unsigned> within = greedy_start(index, left, a, rule);
            for (unsigned v = 0; v < within.size(); ++v)
                EXPECT_TRUE(left.has(v, within[v])) << "variable " << v;
        }
    }
}

// name, variables, domains, at most this many records of each kind: matrices, pairs,
// illegal tuples, at-most and at-least, linear, all-different, element and min/max;
// colouring; seeds
INSTANTIATE_TEST_SUITE_P(
    Shapes, Differential,
    ::testing::Values(Shape{"every kind", 3, 6, 2, 4, 3, 4, 2, 2, 1, 1, 1, false, 300},
                      Shape{"binary, wide domains", 3, 5, 3, 6, 5, 12, 0, 0, 0, 0, 0, false, 150},
                      Shape{"native records", 3, 5, 2, 4, 1, 2, 0, 0, 3, 2, 3, false, 150},
                      Shape{"colouring", 4, 7, 2, 4, 2, 0, 0, 0, 0, 1, 0, true, 150},
                      Shape{"colouring with element, min and max", 4, 6, 2, 4, 2, 0, 0, 0, 0, 1, 2,
                            true, 150}),
    [](const ::testing::TestParamInfo<Shape>& info) {
        // Test names may hold only letters, digits and underscores: "binary, wide domains" becomes
        // "binary__wide_domains". The cast is needed because isalnum is undefined for negative
        // char values.
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// the shape of the network tests' problems
const Shape EVERY_KIND{"every kind", 3, 6, 2, 4, 3, 4, 2, 2, 0, 0, 0, false, 1};

TEST(NetworkStart, TheGreedyStartIsTheNetworksFirstState) {
    const CspProblem p = random_problem(EVERY_KIND, 7);
    auto searched = std::make_shared<SearchedProblem>(p);
    VORIX network;
    load(network, p);
    use_start(network, searched, StartPlan{StartKind::Greedy, false});
    // Must come before initiate, which draws from this generator.
    network.random.seed(5);
    network.initiate();
    const std::vector<unsigned> started = labels_on(network);
    // the same draws: initiate's random labels, then the greedy start
    Rand48 random;
    // Replays one draw for each variable, in order and with its domain size, and throws the
    // results away. This brings the generator to the point where the greedy start took over; if
    // initiate drew differently, this loop would have to follow.
    random.seed(5);
    for (unsigned v = 0; v < p.domains.size(); ++v)
        random.below(p.domains[v]);
    EXPECT_EQ(started, greedy_start(searched->index(), LabelSet(), random));
    // and the same seed once more, the same start
    network.random.seed(5);
    network.initiate();
    EXPECT_EQ(labels_on(network), started);
}

TEST(NetworkStart, PrunedLabelsNeverSwitchOn) {
    // a chain that pruning narrows: x0 fixed, each next one differs
    CspProblem p;
    p.domains = {1, 3, 3, 3, 3};
    p.matrices = {not_equal(0, 1, 1)};
    // Forbids label 0 of variable 1, and the unit tuple below forbids label 1, so pruning leaves
    // it only label 2. Variables 2 to 4 lose label 2 and keep 0 and 1.
    p.matrices[0].allowed = {0, 1, 1};
    p.illegal = {{{1, 1}}};
    for (unsigned v = 1; v + 1 < 5; ++v)
        p.matrices.push_back(not_equal(v, v + 1, 3));
    for (unsigned v = 2; v < 5; ++v)
        p.illegal.push_back({{v, 2}}); // a label that is never usable
    auto searched = std::make_shared<SearchedProblem>(p);
    ASSERT_FALSE(searched->prune().unsatisfiable);
    VORIX network;
    load(network, p);
    use_start(network, searched, StartPlan{StartKind::Random, true});
    for (long seed = 1; seed <= 20; ++seed) {
        network.random.seed(seed);
        network.model = Model::Sideways; // flips on every tie: the hardest case
        network.initiate();
        for (int cycle = 0; cycle < 30; ++cycle) {
            // The check comes before the iteration, so cycle 0 tests the starting state itself.
            for (unsigned v = 0; v < network.num_variables; ++v)
                ASSERT_TRUE(searched->possible().has(v, network.variables[v]->value))
                    << "seed " << seed << " cycle " << cycle << " variable " << v;
            network.iteration();
        }
    }
}

TEST(NetworkStart, NoPlanLeavesTheRunAsItWas) {
    const CspProblem p = random_problem(EVERY_KIND, 14);
    VORIX plain, hooked;
    load(plain, p);
    load(hooked, p);
    use_start(hooked, std::make_shared<SearchedProblem>(p), StartPlan{});
    // Both networks get the same problem, seed and number of cycles. An extra random draw made by
    // the empty plan would shift the later draws and could show up as different labels.
    for (VORIX* n : {&plain, &hooked}) {
        n->random.seed(3);
        n->initiate();
        for (int cycle = 0; cycle < 20; ++cycle)
            n->iteration();
    }
    EXPECT_EQ(labels_on(plain), labels_on(hooked));
    EXPECT_TRUE(hooked.pruned_labels.empty());
    EXPECT_FALSE(hooked.start_hook);
}

TEST(NetworkStart, TheNetworkJudgesAnAssignment) {
    CspProblem p;
    p.domains = {2, 2};
    p.matrices = {not_equal(0, 1, 2)};
    VORIX network;
    load(network, p);
    network.initiate();
    // Labels 0 and 1 read entry 0 * 2 + 1 = 1, which is allowed; labels 1 and 1 read entry 3,
    // which not_equal cleared.
    EXPECT_TRUE(network_accepts(network, {0, 1}));
    EXPECT_FALSE(network_accepts(network, {1, 1}));
}

} // namespace

// The measured kinds (linear, all-different, element, min/max) against their plain meaning over
// every assignment of small domains: the state says violated exactly when the constraint breaks, by
// the violation computed from scratch; after random flips, the input the node gives every label
// equals the weight times the violation computed from scratch with that label on; and a
// network holding one such node converges to assignments that keep the constraint. (One
// node alone has one weight: only the Evolutionary model leaves its local minima, by
// forbidding the compound label it is stuck in.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "constraints/all_different.h"
#include "constraints/linear.h"
#include "constraints/min_max.h"
#include "engine/vorix.h"
#include "label_nodes.h"

namespace {

using Assignment = std::vector<unsigned>;

// One constraint stated three ways that must agree: the node built directly, the violation worked
// out independently, and the text record the loader reads. A change to one needs the same change
// in the other two.
struct MeasuredCase {
    const char* name;
    std::vector<unsigned> domains;
    std::function<std::unique_ptr<MeasuredC>()> make;
    std::function<unsigned long long(const Assignment&)> violation; // from scratch
    std::string record; // the same, as a 9030/9040 record
};

// Lets the test framework print a failing parameter by name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const MeasuredCase& c) {
    return out << c.name;
}

LinearC::Term term(unsigned var, long long coefficient, std::vector<long long> values) {
    LinearC::Term t;
    t.var = var;
    t.coefficient = coefficient;
    t.values = std::move(values);
    return t;
}

// 2 x0 - x1 + 3 x2 with the label values below.
const std::vector<std::vector<long long>> VALUES = {{0, 1, 2}, {-1, 4, 5, 7}, {0, 2}};
const std::vector<long long> COEFFICIENTS = {2, -1, 3};

// An assignment holds label indices, which are looked up in VALUES first. For (1, 2, 0) the values
// are 1, 5 and 0, so the sum is 2 * 1 - 5 + 0 = -3.
long long linear_sum(const Assignment& x) {
    long long s = 0;
    for (unsigned i = 0; i < 3; ++i)
        s += COEFFICIENTS[i] * VALUES[i][x[i]];
    return s;
}

std::unique_ptr<MeasuredC> make_linear(LinearC::Relation r, long long bound) {
    std::vector<LinearC::Term> terms;
    for (unsigned i = 0; i < 3; ++i)
        terms.push_back(term(i, COEFFICIENTS[i], VALUES[i]));
    return std::make_unique<LinearC>(terms, r, bound);
}

// The header gives the number of terms, the relation (0 at most, 1 equal, 2 not equal) and the
// bound. Each further line is a variable, its coefficient and its label values, copied by hand
// from COEFFICIENTS and VALUES.
std::string linear_record(unsigned relation, long long bound) {
    return "9030 3 " + std::to_string(relation) + " " + std::to_string(bound) +
           "\n0 2 0 1 2\n1 -1 -1 4 5 7\n2 3 0 2\n";
}

// Counts pairs, not variables: three variables on one label make 3 pairs, four make 6. Label
// indices are compared directly, since this kind has no separate values.
unsigned long long pairs_equal(const Assignment& x, const std::vector<unsigned>& vars) {
    unsigned long long n = 0;
    for (std::size_t i = 0; i < vars.size(); ++i)
        for (std::size_t j = i + 1; j < vars.size(); ++j)
            n += x[vars[i]] == x[vars[j]];
    return n;
}

// x1 = [5, x2, 7, x1][x0 - 1]: an entry that is a constant, another variable, the result
// itself; the index's value 0 picks no entry.
const std::vector<std::vector<long long>> ELEMENT_VALUES = {{0, 1, 2, 3, 4}, {2, 5, 7}, {5, 2, 9}};

// The first variable is the index and the second the result; the 1 after them is subtracted from
// the index. An entry is either a constant (false) or a position in vars (true), so {true, 1}
// refers to the result itself.
std::unique_ptr<MeasuredC> make_element() {
    std::vector<ElementC::Valued> vars;
    for (unsigned i = 0; i < 3; ++i)
        vars.push_back({i, ELEMENT_VALUES[i]});
    return std::make_unique<ElementC>(
        vars, 1, std::vector<ElementC::Entry>{{false, 5}, {true, 2}, {false, 7}, {true, 1}});
}

// The distance between the result and the picked entry, or a flat 1 when the index picks none. For
// (2, 0, 0) the index value 2 picks entry 1, which is x2 = 5, and the result is 2, so the
// violation is 3. Index value 4 picks the result itself and gives 0 whatever the result is.
unsigned long long element_violation(const Assignment& x) {
    const long long at = ELEMENT_VALUES[0][x[0]] - 1;
    const long long result = ELEMENT_VALUES[1][x[1]];
    const long long entries[] = {5, ELEMENT_VALUES[2][x[2]], 7, result};
    if (at < 0 || at > 3) return 1;
    return static_cast<unsigned long long>(std::llabs(result - entries[at]));
}

// x0 = min (max) of x1, x2, x3, the values sharing no numbering.
const std::vector<std::vector<long long>> EXTREMUM_VALUES = {
    {1, 3, 4, 8}, {3, 0, 4}, {6, 1}, {4, 8, 2}};

// Variable 0 is the result and the other three are the inputs, so the order of vars matters.
std::unique_ptr<MeasuredC> make_min_max(bool maximum) {
    std::vector<MinMaxC::Valued> vars;
    for (unsigned i = 0; i < 4; ++i)
        vars.push_back({i, EXTREMUM_VALUES[i]});
    return std::make_unique<MinMaxC>(vars, maximum);
}

// For (0, 1, 0, 2) the result is 1 and the inputs are 0, 6 and 2: the minimum 0 is 1 away, the
// maximum 6 is 5 away.
unsigned long long extremum_violation(const Assignment& x, bool maximum) {
    long long m = EXTREMUM_VALUES[1][x[1]];
    for (unsigned i = 2; i < 4; ++i)
        m = maximum ? std::max(m, EXTREMUM_VALUES[i][x[i]]) : std::min(m, EXTREMUM_VALUES[i][x[i]]);
    return static_cast<unsigned long long>(std::llabs(EXTREMUM_VALUES[0][x[0]] - m));
}

// One line per variable, its number and then its label values, shared by the minimum and maximum
// records; it must match EXTREMUM_VALUES.
const char* const EXTREMUM_VARS = "0 1 3 4 8\n1 3 0 4\n2 6 1\n3 4 8 2\n";

// The records are built during static initialization, so the constants they use have to stay above
// this table in the file.
const MeasuredCase CASES[] = {
    {"linear_at_most",
     {3, 4, 2},
     [] { return make_linear(LinearC::Relation::AtMost, 4); },
     [](const Assignment& x) {
         const long long s = linear_sum(x);
         return s > 4 ? static_cast<unsigned long long>(s - 4) : 0ull;
     },
     linear_record(0, 4)},
    {"linear_equal",
     {3, 4, 2},
     [] { return make_linear(LinearC::Relation::Equal, 3); },
     [](const Assignment& x) {
         const long long s = linear_sum(x);
         return static_cast<unsigned long long>(s > 3 ? s - 3 : 3 - s);
     },
     linear_record(1, 3)},
    {"linear_not_equal",
     {3, 4, 2},
     [] { return make_linear(LinearC::Relation::NotEqual, 2); },
     [](const Assignment& x) { return linear_sum(x) == 2 ? 1ull : 0ull; },
     linear_record(2, 2)},
    {"all_different",
     {3, 3, 4, 2},
     [] {
         return std::make_unique<AllDifferentC>(std::vector<unsigned>{0, 1, 2, 3},
                                                std::vector<unsigned>{3, 3, 4, 2});
     },
     [](const Assignment& x) {
         return pairs_equal(x, {0, 1, 2, 3});
     },
     "9040 4\n0 1 2 3\n"},
    {"all_different_some",
     {3, 2, 3},
     [] {
         // Variable 1 is left out and the other two are listed in reverse, so a variable's number
         // differs from its position on the node. The second list gives the domain sizes in that
         // same order.
         return std::make_unique<AllDifferentC>(std::vector<unsigned>{2, 0},
                                                std::vector<unsigned>{3, 3});
     },
     [](const Assignment& x) {
         return pairs_equal(x, {2, 0});
     },
     "9040 2\n2 0\n"},
    {"element",
     {5, 3, 3},
     make_element,
     element_violation,
     "9060 3 4 1\n0 0 1 2 3 4\n1 2 5 7\n2 5 2 9\n0 5 1 2 0 7 1 1\n"},
    {"minimum",
     {4, 3, 2, 3},
     [] { return make_min_max(false); },
     [](const Assignment& x) { return extremum_violation(x, false); },
     std::string("9070 4 0\n") + EXTREMUM_VARS},
    {"maximum",
     {4, 3, 2, 3},
     [] { return make_min_max(true); },
     [](const Assignment& x) { return extremum_violation(x, true); },
     std::string("9070 4 1\n") + EXTREMUM_VARS},
};

class Measured : public ::testing::TestWithParam<MeasuredCase> {};

// Calls f on every assignment of the domains.
void each_assignment(const std::vector<unsigned>& domains,
                     const std::function<void(const Assignment&)>& f) {
    // Counts like an odometer whose first digit turns fastest: for domains {2, 3} it visits (0,0),
    // (1,0), (0,1), (1,1) and so on. A digit that reaches its domain size returns to 0 and carries
    // into the next; a carry out of the last one ends the walk.
    Assignment x(domains.size(), 0);
    for (;;) {
        f(x);
        std::size_t i = 0;
        while (i < x.size() && ++x[i] == domains[i])
            x[i++] = 0;
        if (i == x.size()) return;
    }
}

// State 1 is skipped, so that 2 and up means violated, as with the other nodes: a violation of 1
// gives 2, one of 3 gives 4.
unsigned expected_state(unsigned long long violation) {
    return violation ? static_cast<unsigned>(violation) + 1 : 0;
}

TEST_P(Measured, StateIsTheViolationOfEveryAssignment) {
    const MeasuredCase& c = GetParam();
    LabelNodes labels(c.domains);
    auto node = c.make();
    labels.attach(*node);
    each_assignment(c.domains, [&](const Assignment& x) {
        labels.set(x);
        node->init_state(labels.table());
        EXPECT_EQ(node->violation(), c.violation(x));
        EXPECT_EQ(node->state(), expected_state(c.violation(x)));
        EXPECT_EQ(node->firings(), node->state() >= 2 ? 1u : 0u);
    });
}

// Covers the incremental path: init_state runs once, and from then on the node has only
// update_state to keep itself in step, so an error in one update would show up in later steps too.
TEST_P(Measured, InputsEqualTheViolationFromScratchAfterRandomFlips) {
    const MeasuredCase& c = GetParam();
    LabelNodes labels(c.domains);
    auto node = c.make();
    labels.attach(*node);
    Assignment x(c.domains.size(), 0);
    labels.set(x);
    node->init_state(labels.table());
    node->set_weight(-3);
    // A fixed seed makes the sequence of flips repeatable with the same library.
    std::srand(7);
    for (int step = 0; step < 300; ++step) {
        const unsigned v = static_cast<unsigned>(std::rand()) % labels.size();
        // The draw may give the value the variable already has, so an update without a real change
        // is covered as well.
        x[v] = static_cast<unsigned>(std::rand()) % c.domains[v];
        // The new value is in place before update_state, which is told the variable that changed
        // but not its former value.
        labels.set(x);
        node->update_state(labels.table(), v);
        ASSERT_EQ(node->state(), expected_state(c.violation(x))) << "step " << step;
        for (unsigned var = 0; var < labels.size(); ++var) {
            // position_of answers num_vars for a variable that is not on the node; such a variable
            // must get no input at all.
            const bool on_node = node->position_of(var) != node->num_vars;
            const std::vector<int> got = labels.input_from(*node, var);
            for (unsigned a = 0; a < c.domains[var]; ++a) {
                Assignment y = x;
                y[var] = a;
                // The input is the full cost of the assignment with that label on, not the
                // difference from the present one. A sum of 11 against at most 4 is 7 over, so
                // that label gets -3 * 7 = -21.
                const int want = on_node ? -3 * static_cast<int>(c.violation(y)) : 0;
                ASSERT_EQ(got[a], want) << "step " << step << " label " << var << "," << a;
            }
        }
    }
}

// A problem of the given domains holding the record alone.
std::string problem_text(const std::vector<unsigned>& domains, const std::string& record) {
    std::ostringstream out;
    out << domains.size() << " 1\n";
    for (unsigned d : domains) {
        out << d;
        for (unsigned a = 0; a < d; ++a)
            out << ' ' << a;
        out << '\n';
    }
    for (std::size_t i = 0; i < 2 * domains.size(); ++i)
        out << "0\n";
    return out.str() + record + "9999\n";
}

TEST_P(Measured, NetworkSolutionsKeepTheConstraint) {
    const MeasuredCase& c = GetParam();
    VORIX net;
    const std::string text = problem_text(c.domains, c.record);
    ASSERT_EQ(net.read_csp_buffer(text.data(), text.size()), 1) << net.load_error;
    ASSERT_EQ(net.num_constraints, 1u);
    net.model = Model::Evolutionary;
    // The same loaded network is used for all runs, so initiate must make it ready to start again
    // after a solved one.
    for (int run = 0; run < 20; ++run) {
        net.initiate();
        int solved = 0;
        for (int cycle = 0; cycle < 1000 && !solved; ++cycle)
            solved = net.iteration();
        // Stops here if the cycles ran out, because the values of an unsolved network say nothing
        // about the constraint.
        ASSERT_EQ(solved, 1) << "run " << run;
        Assignment x;
        for (unsigned v = 0; v < net.num_variables; ++v)
            x.push_back(net.variables[v]->value);
        // The network's own claim to be solved is checked against the independent violation, not
        // against the node's state.
        EXPECT_EQ(c.violation(x), 0u) << "run " << run;
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Kinds, Measured, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinearText, ExplainsHowFarTheSumIs) {
    LabelNodes labels({3, 4, 2});
    auto node = make_linear(LinearC::Relation::Equal, 3);
    labels.attach(*node);
    labels.set({2, 0, 1}); // 4 + 1 + 6 = 11
    node->init_state(labels.table());
    char text[504];
    node->explain_violation(text, sizeof text);
    EXPECT_STREQ(text, "2 x0 - x1 + 3 x2 = 3 is 8 too high");
    std::ostringstream written;
    node->write_constraint(written);
    // The written form puts the coefficient before the variable, <2,0> for 2 x0, the opposite of
    // the record's order.
    EXPECT_EQ(written.str(), "linear(=,3,{<0,2><1,-1><2,3>})\n");
    EXPECT_STREQ(node->isA(), "Linear");
}

TEST(AllDifferentText, CountsTheClashes) {
    LabelNodes labels({3, 3, 3});
    AllDifferentC node({0, 1, 2}, {3, 3, 3});
    labels.attach(node);
    labels.set({1, 1, 1});
    node.init_state(labels.table());
    char text[504];
    node.explain_violation(text, sizeof text);
    EXPECT_STREQ(text, "x0, x1, x2 must all take different values: 3 pairs clash (x0, x1 and x2 "
                       "hold label 1)");
    // Three labels are reported for the three clashing variables, two entries each, which fills
    // the stack of 6. That both counts are 3 is particular to three variables.
    stack<unsigned> violated(6);
    EXPECT_EQ(node.get_violated_labels(labels.table(), violated), 3u);
}

TEST(ElementText, SaysHowFarTheResultIsFromTheEntry) {
    LabelNodes labels({5, 3, 3});
    auto node = make_element();
    labels.attach(*node);
    const struct {
        std::vector<unsigned> x;
        const char* text;
    } cases[] = {
        {{2, 0, 0}, "x1 = [5, x2, 7, x1][x0 - 1] is 3 too low"},
        {{3, 2, 0}, "x1 = [5, x2, 7, x1][x0 - 1] holds (both are 7)"},
        {{0, 2, 0}, "x1 = [5, x2, 7, x1][x0 - 1] does not hold: x0 picks no entry"},
    };
    // The rows cover a variable entry (x2 = 5 against a result of 2), a constant entry that
    // matches (7), and an index of 0, which becomes -1 and lies before the list.
    for (const auto& c : cases) {
        labels.set(c.x);
        node->init_state(labels.table());
        char text[504];
        node->explain_violation(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    std::ostringstream written;
    node->write_constraint(written);
    // In the written form @ marks an entry that is a variable, while a bare number is a constant.
    EXPECT_EQ(written.str(), "element(1,{<0><1><2>},{5,@2,7,@1})\n");
}

TEST(MinMaxText, SaysHowFarTheResultIsFromTheExtremum) {
    LabelNodes labels({4, 3, 2, 3});
    for (bool maximum : {false, true}) {
        auto node = make_min_max(maximum);
        labels.attach(*node);
        labels.set({3, 0, 1, 0}); // 8 against min 1, max 4
        node->init_state(labels.table());
        char text[504];
        node->explain_violation(text, sizeof text);
        EXPECT_STREQ(text, maximum ? "x0 = max(x1, x2, x3) is 4 too high"
                                   : "x0 = min(x1, x2, x3) is 7 too high");
        // Besides x0, the label reported is that of x2 (value 1) for the minimum and of x3 (value
        // 4) for the maximum.
        stack<unsigned> violated(8);
        // The result and the inputs at the extremum.
        EXPECT_EQ(node->get_violated_labels(labels.table(), violated), 2u);
    }
}

TEST(MeasuredRecords, RefusedWithTheReason) {
    // An empty reason marks a record that must load. One of these has a coefficient and a value of
    // 2147483647 each, whose product still fits in 64 bits.
    const struct {
        const char* record;
        const char* reason;
    } cases[] = {
        {"9030 1 3 0\n0 1 0 1\n", "relation 3"},
        {"9030 2 0 0\n0 1 0 1\n0 1 0 1\n", "names variable 0 twice"},
        {"9030 1 0 0\n0 2147483647 0 2147483647\n", ""},
        {"9040 2\n0 5\n", "variable 5"},
        {"9040 0\n", "has no variables"},
        {"9060 2 1 0\n0 0 1\n0 0 1\n0 4\n", "names variable 0 twice"},
        {"9060 2 1 0\n0 0 1\n1 0 1\n1 2\n", "names position 2 of 2 variables"},
        {"9060 2 1 0\n0 0 1\n1 0 1\n2 0\n", "kind 2"},
        {"9060 2 0 0\n0 0 1\n1 0 1\n", "has no entries"},
        {"9070 1 0\n0 0 1\n", "needs 2 variables at least; it has 1"},
        {"9070 2 2\n0 0 1\n1 0 1\n", "is not 0 (min) or 1 (max)"},
        {"9070 2 1\n0 0 1\n1 0 1\n", ""},
    };
    for (const auto& c : cases) {
        // A new network for each record keeps one refusal from affecting the next.
        VORIX net;
        // Only variables 0 and 1 exist, with two labels each, which is what makes variable 5 in
        // the table undeclared.
        const std::string text = problem_text({2, 2}, c.record);
        const int loaded = net.read_csp_buffer(text.data(), text.size());
        if (*c.reason == '\0') {
            EXPECT_EQ(loaded, 1) << c.record << net.load_error;
            continue;
        }
        EXPECT_EQ(loaded, 0) << c.record;
        // Only a fragment of the message is compared, so its surrounding wording can change
        // without breaking the test.
        EXPECT_NE(net.load_error.find(c.reason), std::string::npos) << net.load_error;
    }
}

} // namespace

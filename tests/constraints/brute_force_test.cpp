// Every kind against a plain model over every assignment of small domains. Each kind is read
// as "at most `bound` of these variables may hold one of their counted values": the model
// derives the state, the inputs (how far the count would pass the bound if the variable held
// a counted value, times the weight, on every counted label that exists) and the violated
// labels from that alone, and a separate plain predicate per case says whether the
// assignment is allowed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "constraints/atleast.h"
#include "constraints/atmost.h"
#include "constraints/binary.h"
#include "constraints/illegal.h"
#include "label_nodes.h"

namespace {

using Assignment = std::vector<unsigned>;

// The two vectors run in parallel: counted[p] belongs to the variable vars[p]. A counted value may
// lie outside that variable's domain; it then can't be held and gets no input.
struct Model {
    std::vector<unsigned> vars;              // the node's variables, in its order
    std::vector<std::set<unsigned>> counted; // per position: the values that count
    unsigned bound;                          // at most this many may hold a counted value
};

struct BruteCase {
    const char* name;
    std::vector<unsigned> domains;
    std::string record; // what read_constraint reads (after the constructor's numbers)
    // Takes the nodes because some kinds need the table or the number of variables at
    // construction.
    std::function<std::unique_ptr<Constraint>(const LabelNodes&)> make;
    Model model;
    // Written without using the model, so that a mistake in the model's bound or counted values
    // shows up as a disagreement.
    std::function<bool(const Assignment&)> allowed; // the constraint's plain meaning
};

// Lets GoogleTest print a failing case by its name; it has to stay in the namespace of BruteCase
// to be found by argument lookup.
std::ostream& operator<<(std::ostream& out, const BruteCase& c) {
    return out << c.name;
}

// pos is a position in m.vars, not a variable number.
bool counts(const Model& m, const Assignment& x, unsigned pos) {
    return m.counted[pos].count(x[m.vars[pos]]) > 0;
}

unsigned model_count(const Model& m, const Assignment& x) {
    unsigned n = 0;
    for (unsigned p = 0; p < m.vars.size(); p++)
        n += counts(m, x, p);
    return n;
}

// State 0 means there is still room, 1 that the bound is just reached, and 2 or more that it is
// passed. With bound 2, counts of 1, 2 and 3 give 0, 1 and 2. Comparing before subtracting keeps
// the unsigned difference from wrapping.
unsigned model_state(const Model& m, const Assignment& x) {
    unsigned n = model_count(m, x);
    return n >= m.bound ? n - m.bound + 1 : 0;
}

std::vector<int> model_input(const Model& m, const Assignment& x, unsigned pos, unsigned domain,
                             int weight) {
    std::vector<int> input(domain, 0);
    // The variable's own label is left out, so its input does not depend on the value it holds
    // now. With bound 2 and three others counted, the excess is 3 + 1 - 2 = 2, and weight -3 gives
    // -6. The casts matter because the excess can be negative.
    int others = static_cast<int>(model_count(m, x)) - (counts(m, x, pos) ? 1 : 0);
    int excess = others + 1 - static_cast<int>(m.bound);
    if (excess > 0)
        for (unsigned a : m.counted[pos])
            if (a < domain) input[a] = excess * weight;
    return input;
}

// Labels come out in the node's own variable order, and the test compares them in that order too.
std::vector<std::pair<unsigned, unsigned>> model_violated(const Model& m, const Assignment& x) {
    std::vector<std::pair<unsigned, unsigned>> labels;
    for (unsigned p = 0; p < m.vars.size(); p++)
        if (counts(m, x, p)) labels.emplace_back(m.vars[p], x[m.vars[p]]);
    return labels;
}

// Calls f on every assignment of the given domains.
void for_each_assignment(const std::vector<unsigned>& domains,
                         const std::function<void(const Assignment&)>& f) {
    Assignment x(domains.size(), 0);
    while (true) {
        f(x);
        unsigned v = 0;
        // Counts like an odometer with variable 0 turning fastest: domains {2, 3} give (0,0),
        // (1,0), (0,1) and so on. A variable that reaches its domain size goes back to 0 and
        // carries into the next, and a carry past the last one ends the walk. Each domain must
        // have at least one value.
        while (v < x.size() && ++x[v] == domains[v])
            x[v++] = 0;
        if (v == x.size()) return;
    }
}

std::unique_ptr<Constraint> build(const BruteCase& c, LabelNodes& nodes) {
    std::unique_ptr<Constraint> node = c.make(nodes);
    nodes.attach(*node);
    std::istringstream in(c.record);
    in >> *node;
    // An empty record must pass as well: the binary kind gets all its numbers from the constructor
    // and reads nothing.
    EXPECT_FALSE(in.fail()) << c.name;
    return node;
}

class BruteForce : public testing::TestWithParam<BruteCase> {};

TEST_P(BruteForce, StateInputsAndViolatedLabelsMatchThePlainModel) {
    const BruteCase& c = GetParam();
    LabelNodes nodes(c.domains);
    std::unique_ptr<Constraint> node = build(c, nodes);
    const Model& m = c.model;
    for_each_assignment(c.domains, [&](const Assignment& x) {
        SCOPED_TRACE(testing::PrintToString(x));
        nodes.set(x);
        node->init_state(nodes.table());
        unsigned state = model_state(m, x);
        // A failed ASSERT leaves just this lambda call, so the walk still goes on to the next
        // assignment.
        ASSERT_EQ(node->state(), state);
        // Ties the model to the plain predicate: a state of 2 or more has to mean exactly that the
        // assignment is not allowed.
        EXPECT_EQ(node->state() >= 2, !c.allowed(x));
        EXPECT_EQ(node->firings(), state >= 2 ? 1u : 0u);
        // The previous round left the weight at -3, so this also checks that init_state puts it
        // back to -1.
        EXPECT_EQ(node->weight(), -1);
        node->set_weight(-3);
        for (unsigned p = 0; p < m.vars.size(); p++) {
            unsigned v = m.vars[p];
            EXPECT_EQ(nodes.input_from(*node, v), model_input(m, x, p, c.domains[v], -3))
                << "variable " << v;
        }
        // Violated labels are compared just for violated assignments; what the call gives at lower
        // states is not checked here.
        if (state >= 2) {
            stack<unsigned> labels(2 * nodes.size());
            auto expected = model_violated(m, x);
            EXPECT_EQ(node->get_violated_labels(nodes.table(), labels), expected.size());
            EXPECT_EQ(drain(labels), expected);
        }
    });
}

// From every assignment, change one variable of the node to every other value: the
// incremental state must equal a fresh init_state, and changing back must restore it.
TEST_P(BruteForce, UpdateStateAgreesWithInitStateFromScratch) {
    const BruteCase& c = GetParam();
    LabelNodes nodes(c.domains);
    std::unique_ptr<Constraint> running = build(c, nodes);
    // Both nodes are attached to the same table and see the same values; input_from takes the
    // node, which keeps their inputs apart.
    std::unique_ptr<Constraint> fresh = build(c, nodes);
    for_each_assignment(c.domains, [&](const Assignment& x) {
        nodes.set(x);
        running->init_state(nodes.table());
        for (unsigned v : c.model.vars) {
            for (unsigned a = 0; a < c.domains[v]; a++) {
                if (a == x[v]) continue;
                // The new value must be in the table before update_state, which reads it from
                // there.
                nodes[v].value = a;
                running->update_state(nodes.table(), v);
                fresh->init_state(nodes.table());
                ASSERT_EQ(running->state(), fresh->state())
                    << testing::PrintToString(x) << " with variable " << v << " = " << a;
                // Equal states could still hide a wrong record of which variables count, so the
                // inputs to every variable of the node are compared too.
                for (unsigned w : c.model.vars)
                    EXPECT_EQ(nodes.input_from(*running, w), nodes.input_from(*fresh, w));
                nodes[v].value = x[v];
                // Brings the running node back in step with the restored value; otherwise the next
                // change would start from a stale state.
                running->update_state(nodes.table(), v);
            }
        }
        // The fresh node last saw a changed value, so it has to read the restored assignment
        // before the two are compared.
        fresh->init_state(nodes.table());
        EXPECT_EQ(running->state(), fresh->state());
    });
}

// largest is exclusive: all_but({1}, 3) gives {0, 2}. This turns "at least" into "at most" by
// counting the values that do not help.
std::set<unsigned> all_but(std::set<unsigned> values, unsigned largest) {
    std::set<unsigned> rest;
    for (unsigned a = 0; a < largest; a++)
        if (!values.count(a)) rest.insert(a);
    return rest;
}

unsigned in_set(const Assignment& x, const std::vector<unsigned>& vars, std::set<unsigned> s) {
    unsigned n = 0;
    for (unsigned v : vars)
        n += s.count(x[v]) ? 1 : 0;
    return n;
}

// Kinds other than "at most" are restated for the model. At least k of n variables becomes at most
// n - k holding another value, and a forbidden combination of n labels becomes at most n - 1 of
// them holding. So arity 3 gets bound 2, and arity 1 gets bound 0.
const BruteCase kCases[] = {
    {"Binary",
     {2, 3, 3},
     "",
     [](const LabelNodes&) { return std::make_unique<BinaryC>(0, 1, 2, 0); },
     {{0, 2}, {{1}, {0}}, 1},
     [](const Assignment& x) { return !(x[0] == 1 && x[2] == 0); }},
    {"AtMostOneOfThree",
     {3, 3, 3},
     "0 1 2  1 2",
     [](const LabelNodes& n) { return std::make_unique<AtMostC>(n.size(), 3, 2, 1); },
     {{0, 1, 2}, {{1, 2}, {1, 2}, {1, 2}}, 1},
     [](const Assignment& x) {
         return in_set(x, {0, 1, 2}, {1, 2}) <= 1;
     }},
    {"AtMostTwoOfFour",
     {2, 2, 2, 2},
     "3 0 1 2  0",
     [](const LabelNodes& n) { return std::make_unique<AtMostC>(n.size(), 4, 1, 2); },
     {{3, 0, 1, 2}, {{0}, {0}, {0}, {0}}, 2},
     [](const Assignment& x) {
         // The record lists variable 3 first, so the model does too; the order shows in the
         // violated labels, not in this count.
         return in_set(x, {0, 1, 2, 3}, {0}) <= 2;
     }},
    {"AtMostZero",
     {2, 2, 3},
     "2 0  0",
     [](const LabelNodes& n) { return std::make_unique<AtMostC>(n.size(), 2, 1, 0); },
     {{2, 0}, {{0}, {0}}, 0},
     [](const Assignment& x) {
         // With bound 0 the lowest state is 1, not 0, and a counted label gets input even when no
         // other variable counts.
         return in_set(x, {0, 2}, {0}) == 0;
     }},
    {"AtMostValueBeyondSomeDomains",
     {2, 3, 3},
     "0 1 2  2 0",
     [](const LabelNodes& n) { return std::make_unique<AtMostC>(n.size(), 3, 2, 1); },
     {{0, 1, 2}, {{0, 2}, {0, 2}, {0, 2}}, 1},
     [](const Assignment& x) {
         // Variable 0 has just the values 0 and 1, so the counted value 2 can't occur there and
         // must get no input.
         return in_set(x, {0, 1, 2}, {0, 2}) <= 1;
     }},
    {"AtLeastTwoOfThree",
     {3, 3, 3},
     "0 1 2  0",
     [](const LabelNodes& n) { return std::make_unique<AtLeastC>(n.table(), n.size(), 3, 1, 2); },
     {{0, 1, 2}, {{1, 2}, {1, 2}, {1, 2}}, 1},
     [](const Assignment& x) {
         // For (1, 2, 0) one variable holds 0, so two hold another value; that passes the bound of
         // 3 - 2 = 1 and gives state 2.
         return in_set(x, {0, 1, 2}, {0}) >= 2;
     }},
    {"AtLeastZero",
     {2, 2, 2},
     "1 2  1",
     [](const LabelNodes& n) { return std::make_unique<AtLeastC>(n.table(), n.size(), 2, 1, 0); },
     {{1, 2}, {{0}, {0}}, 2},
     [](const Assignment&) { return true; }},
    {"AtLeastMixedDomains",
     {2, 3, 2, 3},
     "0 1 2 3  1",
     [](const LabelNodes& n) { return std::make_unique<AtLeastC>(n.table(), n.size(), 4, 1, 2); },
     {{0, 1, 2, 3}, {all_but({1}, 3), all_but({1}, 3), all_but({1}, 3), all_but({1}, 3)}, 2},
     [](const Assignment& x) {
         // Variables 0 and 2 lack the value 2, though the model counts it for all four.
         return in_set(x, {0, 1, 2, 3}, {1}) >= 2;
     }},
    {"IllegalArityThree",
     {2, 2, 3, 3},
     "0 1  1 0  3 2",
     [](const LabelNodes&) { return std::make_unique<IllegalC>(3); },
     {{0, 1, 3}, {{1}, {0}, {2}}, 2},
     [](const Assignment& x) { return !(x[0] == 1 && x[1] == 0 && x[3] == 2); }},
    {"IllegalArityOne",
     {2, 3},
     "1 1",
     [](const LabelNodes&) { return std::make_unique<IllegalC>(1); },
     {{1}, {{1}}, 0},
     [](const Assignment& x) { return x[1] != 1; }},
    {"IllegalArityFourUnordered",
     {2, 2, 2, 2},
     "2 0  0 1  3 1  1 0",
     [](const LabelNodes&) { return std::make_unique<IllegalC>(4); },
     {{2, 0, 3, 1}, {{0}, {1}, {1}, {0}}, 3},
     [](const Assignment& x) { return !(x[2] == 0 && x[0] == 1 && x[3] == 1 && x[1] == 0); }},
};

// kCases has to be defined above this, since both are set up during static initialization in order
// of definition.
INSTANTIATE_TEST_SUITE_P(Kinds, BruteForce, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BruteCase>& info) {
                             // The case name becomes part of the test name, so names must be
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace

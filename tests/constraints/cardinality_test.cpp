/*
 * Checks the at-most and at-least nodes: the state and input they derive from an assignment, the
 * labels they give up when violated, and how they read their record. The usual path builds label
 * nodes, attaches a constraint node, streams in the variables and then the values of the set, sets
 * an assignment and calls init_state before asking for state or input. With the bound reached, the
 * state is the count of variables in the set minus the bound plus one: 1 is tight, 2 and up
 * violated. The at-least tests expect the same arithmetic on the complementary set.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "constraints/atleast.h"
#include "constraints/atmost.h"
#include "label_nodes.h"

namespace {

// At most 2 of the variables 0..4 (domains of 4) may hold a value of S = {1, 3}.
class AtMostTwo : public testing::Test {
  protected:
    LabelNodes nodes{{4, 4, 4, 4, 4}};
    // The arguments are the number of label nodes, the arity 5, the size 2 of S and the bound 2.
    // The record read in SetUp carries no counts, so these must match it.
    AtMostC node{nodes.size(), 5, 2, 2};
    void SetUp() override {
        nodes.attach(node);
        std::istringstream in("0 1 2 3 4  1 3");
        in >> node;
        // A fatal failure in SetUp keeps the test body from running on a half-read node.
        ASSERT_FALSE(in.fail());
    }
};

TEST_F(AtMostTwo, ExactlyTheBoundInTheSetIsTightAndHoldsTheOthersBack) {
    nodes.set({1, 3, 0, 2, 0});
    node.init_state(nodes.table());
    EXPECT_EQ(node.state(), 1u);
    EXPECT_EQ(node.firings(), 0u);
    EXPECT_EQ(nodes.input_from(node, 0), std::vector<int>({0, 0, 0, 0}));
    EXPECT_EQ(nodes.input_from(node, 1), std::vector<int>({0, 0, 0, 0}));
    // Moving any of these three into S would make the count 3, one over the bound, so labels 1 and
    // 3 each cost one weight of -1.
    for (unsigned outside : {2u, 3u, 4u})
        EXPECT_EQ(nodes.input_from(node, outside), std::vector<int>({0, -1, 0, -1}));
}

// Four variables sit in S against a bound of 2, so the state is 4 - 2 + 1 = 3. An inside variable
// that stays in S keeps the excess at 2, giving -2 * 2 = -4; the outside one would raise it to 3,
// giving -6.
TEST_F(AtMostTwo, TwoOverTheBoundPushesInsideByTwoAndOutsideByThree) {
    nodes.set({1, 3, 3, 1, 0});
    node.init_state(nodes.table());
    EXPECT_EQ(node.state(), 3u);
    EXPECT_EQ(node.firings(), 1u);
    node.set_weight(-2);
    for (unsigned inside : {0u, 1u, 2u, 3u})
        EXPECT_EQ(nodes.input_from(node, inside), std::vector<int>({0, -4, 0, -4}));
    EXPECT_EQ(nodes.input_from(node, 4), std::vector<int>({0, -6, 0, -6}));
    // Each label takes two entries, variable and value, so 10 is room for all five variables.
    stack<unsigned> labels(10);
    EXPECT_EQ(node.get_violated_labels(nodes.table(), labels), 4u);
    EXPECT_EQ(drain(labels),
              (std::vector<std::pair<unsigned, unsigned>>{{0, 1}, {1, 3}, {2, 3}, {3, 1}}));
}

// Weights keep falling in long runs; the input wraps in 32 bits instead of overflowing.
TEST_F(AtMostTwo, InputWrapsForVeryNegativeWeights) {
    nodes.set({1, 3, 3, 1, 0});
    node.init_state(nodes.table());
    // The weight is -1073741825; twice that is -2147483650, which wraps by 2^32 to 2147483646, or
    // INT_MAX - 1.
    node.set_weight(INT_MIN / 2 - 1);
    EXPECT_EQ(nodes.input_from(node, 0), std::vector<int>({0, INT_MAX - 1, 0, INT_MAX - 1}));
}

TEST(AtMost, BoundZeroIsTightWithNoneInTheSet) {
    LabelNodes nodes({2, 2});
    AtMostC node(nodes.size(), 2, 1, 0);
    nodes.attach(node);
    std::istringstream in("0 1 1");
    in >> node;
    for (auto [values, state] :
         {std::pair<std::vector<unsigned>, unsigned>{{0, 0}, 1}, {{1, 0}, 2}, {{1, 1}, 3}}) {
        nodes.set(values);
        node.init_state(nodes.table());
        EXPECT_EQ(node.state(), state);
    }
}

TEST(AtMost, IterationGivesVariablesAndValuesInFileOrder) {
    LabelNodes nodes({4, 4, 4, 4});
    AtMostC node(nodes.size(), 3, 2, 1);
    nodes.attach(node);
    std::istringstream in("3 0 2  2 1");
    in >> node;
    std::vector<unsigned> vars{node.get_first_var()};
    for (unsigned v; (v = node.get_next_var()) != END_MARK;)
        vars.push_back(v);
    EXPECT_EQ(vars, std::vector<unsigned>({3, 0, 2}));
    // The values are common to all variables, so the argument does not matter here: 3, 7 and 0 all
    // walk the same list.
    std::vector<unsigned> vals{node.get_first_val(3)};
    for (unsigned a; (a = node.get_next_val(7)) != END_MARK;)
        vals.push_back(a);
    EXPECT_EQ(vals, std::vector<unsigned>({2, 1}));
    EXPECT_EQ(node.get_next_val(0), END_MARK);
    // Asking for the first variable restarts a walk that has already run to its end.
    EXPECT_EQ(node.get_first_var(), 3u);
}

// An undeclared variable would index past the node's per-variable flags: the node reports
// it and fails the stream so that the loader rejects the file.
TEST(AtMost, ReadingAnUndeclaredVariableReportsItAndFailsTheStream) {
    LabelNodes nodes({2, 2, 2});
    AtMostC node(nodes.size(), 3, 1, 1);
    nodes.attach(node);
    // With three label nodes both 7 and 5 are out of range; the message names the later one, 5,
    // and still prints the whole constraint.
    std::istringstream in("0 7 5  1 9999");
    testing::internal::CaptureStderr();
    in >> node;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n: AtMost constraint: error...\nUndeclared variable 5 in constraint:\n"
              "atmost(1,{0,7,5,\b},{1,\b})\n");
    EXPECT_TRUE(in.fail());
}

TEST(AtMost, DeclaredVariablesReadCleanly) {
    LabelNodes nodes({2, 2, 2});
    AtMostC node(nodes.size(), 3, 1, 1);
    nodes.attach(node);
    std::istringstream in("0 1 2  1 9999");
    testing::internal::CaptureStderr();
    in >> node;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(in.fail());
}

// The at-least node counts the complement of S over the largest domain size.
TEST(AtLeast, TwoOfThreeWithSetZeroRunsOnTheComplement) {
    LabelNodes nodes({3, 3, 3});
    AtLeastC node(nodes.table(), nodes.size(), 3, 1, 2);
    nodes.attach(node);
    std::istringstream in("0 1 2  0");
    in >> node;
    // At least 2 of 3 in {0} means at most 3 - 2 = 1 in the complement {1, 2}.
    EXPECT_EQ(node.bound, 1u);
    EXPECT_EQ(node.num_vals, 2u);
    std::vector<unsigned> vals{node.get_first_val(0)};
    for (unsigned a; (a = node.get_next_val(0)) != END_MARK;)
        vals.push_back(a);
    EXPECT_EQ(vals, std::vector<unsigned>({1, 2}));
    nodes.set({2, 0, 1});
    node.init_state(nodes.table());
    // Variables 0 and 2 hold values of the complement, one more than the bound of 1, hence 2 - 1 +
    // 1 = 2.
    EXPECT_EQ(node.state(), 2u);
    stack<unsigned> labels(6);
    EXPECT_EQ(node.get_violated_labels(nodes.table(), labels), 2u);
    EXPECT_EQ(drain(labels), (std::vector<std::pair<unsigned, unsigned>>{{0, 2}, {2, 1}}));
    char text[504];
    node.explain_violation(text, sizeof text);
    EXPECT_STREQ(text,
                 "At least 2 out of 3 variables 0,1,2, must take values from the set S={ 0, }.");
}

TEST(AtLeast, ComplementRunsUpToTheLargestDomainInAscendingOrder) {
    // The largest domain, 5, belongs to variable 1, which is not in the constraint, yet it sets
    // the range: 0..4 without {3, 0} leaves {1, 2, 4}. The set itself keeps its file order.
    LabelNodes nodes({2, 5, 3});
    AtLeastC node(nodes.table(), nodes.size(), 2, 2, 1);
    nodes.attach(node);
    std::istringstream in("0 2  3 0");
    in >> node;
    EXPECT_EQ(node.num_vals, 3u);
    EXPECT_EQ(std::vector<unsigned>(node.vals, node.vals + 3), std::vector<unsigned>({1, 2, 4}));
    EXPECT_EQ(std::vector<unsigned>(node.set_vals, node.set_vals + 2),
              std::vector<unsigned>({3, 0}));
}

TEST(AtLeast, LeastZeroCanBeTightButNeverViolated) {
    LabelNodes nodes({2, 2});
    AtLeastC node(nodes.table(), nodes.size(), 2, 1, 0);
    nodes.attach(node);
    std::istringstream in("0 1  0");
    in >> node;
    // The bound equals the arity, so even with both variables in the complement the count can
    // reach it but not pass it.
    EXPECT_EQ(node.bound, 2u);
    nodes.set({1, 1});
    node.init_state(nodes.table());
    EXPECT_EQ(node.state(), 1u);
}

} // namespace

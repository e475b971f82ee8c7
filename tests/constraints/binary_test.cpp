/*
 * Pins down how a node that forbids one pair of labels behaves on a small table of label nodes.
 * The tests set the variables' values first, then attach the node and call init_state, since the
 * state, the firings and the inputs sent to each value all follow from the values read there. The
 * remaining tests need no table and check iteration, text forms and the freshly constructed node.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "constraints/binary.h"
#include "label_nodes.h"

namespace {

using Labels = std::vector<std::pair<unsigned, unsigned>>;

// The node forbids (0,1) with (2,0); variable 1 takes no part.
struct BinaryCase {
    std::vector<unsigned> values; // values of variables 0, 1, 2
    // How many of the two forbidden labels hold now, from 0 to 2; the node fires at 2, when both
    // hold.
    unsigned state;
    unsigned firings;
    std::vector<int> input0; // input the node sends to variable 0
    std::vector<int> input2; // and to variable 2
    Labels violated;
};

class BinaryCases : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryCases, StateInputsAndViolatedLabels) {
    const BinaryCase& c = GetParam();
    LabelNodes nodes({2, 2, 3});
    nodes.set(c.values);
    BinaryC node(0, 1, 2, 0);
    nodes.attach(node);
    node.init_state(nodes.table());
    EXPECT_EQ(node.weight(), -1);
    EXPECT_EQ(node.state(), c.state);
    EXPECT_EQ(node.firings(), c.firings);
    EXPECT_EQ(nodes.input_from(node, 0), c.input0);
    EXPECT_EQ(nodes.input_from(node, 2), c.input2);
    EXPECT_EQ(nodes.input_from(node, 1), std::vector<int>({0, 0}));
    stack<unsigned> labels(6);
    // The return value counts labels, while the stack holds two numbers for each, so both labels
    // together take four of its six places.
    EXPECT_EQ(node.get_violated_labels(nodes.table(), labels), c.violated.size());
    EXPECT_EQ(drain(labels), c.violated);
}

// In the second case variable 0 holds 1 and variable 2 holds 1, so one label matches. Variable 2
// then gets -1 on value 0, the value that would complete the forbidden pair, and variable 0 gets
// nothing because its partner does not match.
INSTANTIATE_TEST_SUITE_P(
    Labels, BinaryCases,
    testing::Values(BinaryCase{{0, 0, 1}, 0, 0, {0, 0}, {0, 0, 0}, {}},
                    BinaryCase{{1, 0, 1}, 1, 0, {0, 0}, {-1, 0, 0}, {}},
                    BinaryCase{{0, 1, 0}, 1, 0, {0, -1}, {0, 0, 0}, {}},
                    BinaryCase{{1, 1, 0}, 2, 1, {0, -1}, {-1, 0, 0}, {{0, 1}, {2, 0}}}));

TEST(Binary, UpdateStateRereadsOnlyTheChangedVariable) {
    LabelNodes nodes({2, 2, 3});
    nodes.set({1, 0, 0});
    BinaryC node(0, 1, 2, 0);
    nodes.attach(node);
    node.init_state(nodes.table());
    ASSERT_EQ(node.state(), 2u);
    nodes[0].value = 0;
    nodes[2].value = 2;
    // Both values have changed by now, but the call names variable 0, so the state drops from 2 to
    // 1 and not straight to 0.
    node.update_state(nodes.table(), 0);
    EXPECT_EQ(node.state(), 1u);
    node.update_state(nodes.table(), 2);
    EXPECT_EQ(node.state(), 0u);
    node.update_state(nodes.table(),
                      1); // not a variable of the node: state is recomputed, flags kept
    EXPECT_EQ(node.state(), 0u);
}

TEST(Binary, LearnedWeightScalesEveryInput) {
    LabelNodes nodes({2, 2, 3});
    nodes.set({1, 0, 0});
    BinaryC node(0, 1, 2, 0);
    nodes.attach(node);
    node.init_state(nodes.table());
    // The weight goes from -1 to -4 with no new init_state, so the inputs below must use the
    // weight current when they are read.
    node.set_weight(node.weight() - 3);
    EXPECT_EQ(nodes.input_from(node, 0), std::vector<int>({0, -4}));
    EXPECT_EQ(nodes.input_from(node, 2), std::vector<int>({-4, 0, 0}));
}

TEST(Binary, IterationGivesBothVariablesThenTheEndMark) {
    BinaryC node(4, 1, 7, 2);
    EXPECT_EQ(node.get_first_var(), 4u);
    EXPECT_EQ(node.get_next_var(), 7u);
    // The end mark repeats until get_first_var starts the walk again.
    EXPECT_EQ(node.get_next_var(), END_MARK);
    EXPECT_EQ(node.get_next_var(), END_MARK);
    EXPECT_EQ(node.get_first_var(), 4u);
    EXPECT_EQ(node.get_first_val(4), 1u);
    EXPECT_EQ(node.get_first_val(7), 2u);
    EXPECT_EQ(node.get_first_val(5), 2u); // neither variable: the second value
    EXPECT_EQ(node.get_next_val(4), END_MARK);
    EXPECT_EQ(END_MARK, 4294967295u);
}

TEST(Binary, NameExplanationWrittenFormAndReading) {
    BinaryC node(4, 0, 7, 2);
    EXPECT_STREQ(node.isA(), "Binary");
    char text[504];
    node.explain_violation(text, sizeof text);
    EXPECT_STREQ(text, "The compound label (<4,0><7,2>) is illegal");
    // Ten bytes leave room for nine characters and the terminating null.
    char small[10];
    node.explain_violation(small, sizeof small);
    EXPECT_STREQ(small, "The compo");
    std::ostringstream out;
    out << node;
    EXPECT_EQ(out.str(), "binary constraint: {<4,0>,<7,2>}\n");
    std::istringstream in("5 6");
    in >> node;
    EXPECT_TRUE(in.good());
    int next = 0;
    in >> next;
    EXPECT_EQ(next, 5); // reads nothing of the record
}

TEST(Binary, ErrorIsSilentAndAlwaysAnError) {
    BinaryC node(0, 0, 1, 1);
    for (int code : {0, 1, 2, 3, 99}) {
        // The capture is opened and closed around each call, as GoogleTest allows one stderr
        // capturer at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(node.error(code, 0, 0, 5), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(Binary, ConstructionLeavesTheLinkAndConnectionFlagClear) {
    BinaryC node(0, 0, 1, 1);
    EXPECT_EQ(node.next, nullptr);
    EXPECT_EQ(node.show_connections, 0);
}

} // namespace

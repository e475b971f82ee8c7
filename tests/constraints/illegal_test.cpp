/*
 * Checks the nodes that forbid one combination of labels, both those read from a stream and those
 * evolved at run time from a stack of labels. A streamed node is filled from (variable, value)
 * pairs, then computes its state from the assignment: 2 when the whole combination is on, 1 when a
 * single label is missing. An evolved node takes its labels from the stack and its memory from a
 * pool, which hands out slots in order and takes them back only all at once.
 */
#include <gtest/gtest.h>

#include <new>
#include <sstream>

#include "constraints/illegal.h"
#include "label_nodes.h"

namespace {

using Labels = std::vector<std::pair<unsigned, unsigned>>;

// Forbids (0,1), (1,0), (2,2) together.
struct ArityThreeCase {
    std::vector<unsigned> values;
    unsigned state;
    std::vector<std::vector<int>> inputs; // per variable 0, 1, 2
    // The forbidden labels that are currently on, in the node's order, whether or not the
    // constraint is violated.
    Labels pushed;
};

class IllegalArityThree : public testing::TestWithParam<ArityThreeCase> {};

TEST_P(IllegalArityThree, StateInputsAndLabels) {
    const ArityThreeCase& c = GetParam();
    LabelNodes nodes({2, 2, 3});
    nodes.set(c.values);
    // Only the arity is given; the record that follows must hold exactly that many variable and
    // value pairs.
    IllegalC node(3);
    nodes.attach(node);
    std::istringstream in("0 1 1 0 2 2");
    in >> node;
    node.init_state(nodes.table());
    EXPECT_EQ(node.state(), c.state);
    EXPECT_EQ(node.firings(), c.state >= 2 ? 1u : 0u);
    for (unsigned v = 0; v < 3; v++)
        EXPECT_EQ(nodes.input_from(node, v), c.inputs[v]) << v;
    stack<unsigned> labels(6);
    EXPECT_EQ(node.get_violated_labels(nodes.table(), labels), c.pushed.size());
    EXPECT_EQ(drain(labels), c.pushed);
}

// One match of three leaves the state at 0 and sends no input. Two matches give 1 and hold back
// only the missing label (2,2). Three give 2 and push down all three labels.
INSTANTIATE_TEST_SUITE_P(
    Labels, IllegalArityThree,
    testing::Values(ArityThreeCase{{0, 0, 0}, 0, {{0, 0}, {0, 0}, {0, 0, 0}}, {{1, 0}}},
                    ArityThreeCase{{1, 0, 0}, 1, {{0, 0}, {0, 0}, {0, 0, -1}}, {{0, 1}, {1, 0}}},
                    ArityThreeCase{
                        {1, 0, 2}, 2, {{0, -1}, {-1, 0}, {0, 0, -1}}, {{0, 1}, {1, 0}, {2, 2}}}));

TEST(Illegal, ArityOneAlwaysPushesItsLabelDown) {
    LabelNodes nodes({3});
    IllegalC node(1);
    nodes.attach(node);
    std::istringstream in("0 2");
    in >> node;
    // With one label the node is never more than one short, so value 0 already gives state 1 and
    // value 2 gives state 2; the input is the same in both.
    for (auto [value, state] : {std::pair<unsigned, unsigned>{0, 1}, {2, 2}}) {
        nodes.set({value});
        node.init_state(nodes.table());
        EXPECT_EQ(node.state(), state);
        EXPECT_EQ(nodes.input_from(node, 0), std::vector<int>({0, 0, -1}));
    }
}

TEST(Illegal, IterationByPosition) {
    IllegalC node(3);
    std::istringstream in("4 0 7 2 1 1");
    in >> node;
    std::vector<unsigned> vars{node.get_first_var()};
    for (unsigned v; (v = node.get_next_var()) != END_MARK;)
        vars.push_back(v);
    EXPECT_EQ(vars, std::vector<unsigned>({4, 7, 1}));
    // Variable 7 is in the second pair, whose value is 2. A variable has one forbidden value here,
    // so the next call is already at the end.
    EXPECT_EQ(node.get_first_val(7), 2u);
    EXPECT_EQ(node.get_next_val(7), END_MARK);
    EXPECT_STREQ(node.isA(), "Illegal");
}

// Evolved nodes, made in a pool of their own.
class Evolved : public testing::Test {
  protected:
    EvolvedPool pool;
};

TEST_F(Evolved, TakesTheLabelsOffTheStackInReverse) {
    LabelNodes nodes({3, 2, 2, 2});
    nodes.set({2, 0, 0, 1});
    stack<unsigned> labels(8);
    // The entries go on as the pairs (0,2) and (3,1). Popping yields the value before its variable
    // and the last pair first, so the node stores (3,1) and then (0,2).
    for (unsigned entry : {0u, 2u, 3u, 1u})
        labels.push(entry);
    Constraint* node = new (pool) EvIllegalC(labels);
    auto* ev = static_cast<EvIllegalC*>(node);
    nodes.attach(*node);
    EXPECT_EQ(labels.size(), 0u);
    EXPECT_EQ(ev->arity, 2u);
    EXPECT_EQ((Labels{{ev->vars[0], ev->vals[0]}, {ev->vars[1], ev->vals[1]}}),
              (Labels{{3, 1}, {0, 2}}));
    node->init_state(nodes.table());
    EXPECT_EQ(node->state(), 2u);
    EXPECT_EQ(node->firings(), 1u);
    EXPECT_EQ(node->weight(), -1);
    EXPECT_STREQ(node->isA(), "Evol. Illegal");
    // The buffer starts with other text so that the check proves the node writes an empty string
    // instead of leaving it alone.
    char text[8] = "unused";
    node->explain_violation(text, sizeof text);
    EXPECT_STREQ(text, "");
    delete node;
}

TEST_F(Evolved, PoolHandsOutConsecutiveSlotsAndRestartsAtTheBlockStart) {
    stack<unsigned> labels(2);
    std::vector<Constraint*> made;
    for (int i = 0; i < 3; i++) {
        labels.push(0);
        labels.push(1);
        made.push_back(new (pool) EvIllegalC(labels));
    }
    EXPECT_EQ(pool.used(), 3u);
    auto* first = reinterpret_cast<unsigned char*>(made[0]);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(made[2]) - first, 2 * long(sizeof(EvIllegalC)));
    // The first node lies one slot past the start of the buffer, and the same address must come
    // back after release_all.
    EXPECT_EQ(first, pool.new_ilg_buf + sizeof(EvIllegalC));
    for (Constraint* node : made)
        delete node;
    EXPECT_EQ(pool.used(), 3u); // deleting gives nothing back: the pool is emptied whole
    pool.release_all();
    EXPECT_EQ(pool.used(), 0u);
    labels.push(0);
    labels.push(1);
    Constraint* again = new (pool) EvIllegalC(labels);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(again), first);
    delete again;
}

// The caller checks pool_full before each new; a new on a full pool throws, never overruns.
TEST_F(Evolved, FullPoolRefusesInsteadOfOverrunning) {
    stack<unsigned> labels(2);
    std::vector<Constraint*> made;
    while (!pool.full()) {
        labels.push(1);
        labels.push(0);
        made.push_back(new (pool) EvIllegalC(labels));
    }
    EXPECT_EQ(made.size(), EvIllegalC::POOL_SIZE);
    labels.push(1);
    labels.push(0);
    // The allocation throws before the constructor runs, so the labels stay on the stack and the
    // caller still has to remove them.
    EXPECT_THROW(new (pool) EvIllegalC(labels), std::bad_alloc);
    EXPECT_EQ(labels.size(), 2u);
    labels.pop();
    labels.pop();
    for (Constraint* node : made)
        delete node;
}

} // namespace

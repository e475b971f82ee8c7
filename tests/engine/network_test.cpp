/*
 * Checks what a loaded network is made of and what it adds up to: node list, per-variable tables,
 * graph of joined variables, energy and violated count. Small problems are compared with results
 * worked out by hand, and one problem of a hundred thousand variables shows that the sizes follow
 * the nodes and edges. The energy tests write states and weights directly into nodes and then call
 * live.reset before reading the totals.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "constraints/binary.h"
#include "constraints/constraint.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "engine_test_util.h"
#include "problems.h"

namespace {

std::vector<std::string> kinds_in_list_order(VORIX& net) {
    std::vector<std::string> kinds;
    Islist_iter<Constraint> it(net.constraints);
    while (Constraint* c = it())
        kinds.push_back(c->isA());
    return kinds;
}

TEST(Network, ExampleTablesHoldTheNodesInListOrder) {
    VORIX net;
    load(net, example_csp());
    ASSERT_EQ(net.num_variables, 3u);
    EXPECT_EQ(net.num_constraints, 5u);
    EXPECT_EQ(kinds_in_list_order(net),
              (std::vector<std::string>{"Illegal", "At Most", "Binary", "Binary", "Binary"}));

    // Each table: the nodes on the variable, in the list's order.
    std::vector<Constraint*> list;
    Islist_iter<Constraint> it(net.constraints);
    while (Constraint* c = it())
        list.push_back(c);
    // The numbers are places in the list: 0 is the illegal node on variables 0 and 2, 1 the
    // at-most node on all three, 2 the pair of variables 1 and 2, and 3 and 4 the two zero cells
    // of the matrix for 0 and 1.
    const std::vector<std::vector<int>> expected = {{0, 1, 3, 4}, {1, 2, 3, 4}, {0, 1, 2}};
    for (unsigned v = 0; v < 3; ++v) {
        ASSERT_EQ(net.con_base[v], static_cast<int>(expected[v].size())) << "variable " << v;
        EXPECT_EQ(net.con_count[v], net.con_base[v]);
        for (std::size_t j = 0; j < expected[v].size(); ++j)
            EXPECT_EQ(net.con_table[v][j], list[expected[v][j]]) << v << "," << j;
    }
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            EXPECT_TRUE(net.connections().joined(i, j));
    EXPECT_EQ(net.violated_labels->capacity, 6u);
}

TEST(Network, BinaryOnlyProblemMarksOnlyConstrainedPairs) {
    VORIX net;
    load(net, csp({2, 2, 2}, "9000 0 1 2 0\n9999\n"));
    EXPECT_TRUE(net.connections().joined(0, 2));
    EXPECT_TRUE(net.connections().joined(2, 0));
    EXPECT_FALSE(net.connections().joined(0, 0));
    EXPECT_FALSE(net.connections().joined(0, 1));
    EXPECT_EQ(net.con_base[1], 0);
}

// Far beyond the n x n tables of old: the network's memory follows its nodes, the graph has
// one entry per joined pair and end, and the cycles run.
TEST(Network, HundredThousandVariablesLoadAndRun) {
    const unsigned n = 100000, edges = 60000, colours = 3;
    VORIX net;
    load(net, problems::sparse_colouring(n, edges, colours, 5));
    ASSERT_EQ(net.num_variables, n);
    EXPECT_EQ(net.num_constraints, edges * colours);
    std::size_t entries = 0;
    for (unsigned v = 0; v < n; ++v)
        entries += static_cast<std::size_t>(net.con_count[v]);
    // 60000 edges times 3 colours make 180000 nodes, and a binary node stands in two tables:
    // 360000 entries. The graph below has 120000, because the three nodes on an edge share one
    // entry per end.
    EXPECT_EQ(entries, 2u * edges * colours);
    const VariableGraph& graph = net.connections();
    std::size_t ends = 0;
    for (unsigned v = 0; v < n; ++v)
        ends += static_cast<std::size_t>(graph.end(v) - graph.begin(v));
    EXPECT_EQ(ends, 2u * edges);

    net.model = Model::Evolutionary;
    net.random.seed(3);
    net.initiate();
    const int start = net.network_violated();
    for (int cycle = 0; cycle < 5 && !net.iteration(); ++cycle) {
    }
    EXPECT_LT(net.network_violated(), start / 10);
    EXPECT_EQ(net.memory_exceeded, 0);
}

TEST(Network, ProblemWithoutNodesHasEmptyTablesAndNoEnergy) {
    VORIX net;
    load(net, csp({3, 3}, "9999\n"));
    net.initiate();
    EXPECT_EQ(net.con_count[0], 0);
    EXPECT_EQ(net.con_count[1], 0);
    EXPECT_EQ(net.network_energy(), 0);
    EXPECT_EQ(net.network_violated(), 0);
    EXPECT_EQ(net.iteration(), 1);
}

TEST(Network, EnergyWeighsStatesAndWeights) {
    VORIX net;
    load(net, example_csp());
    net.initiate();
    Islist_iter<Constraint> it(net.constraints);
    while (Constraint* c = it())
        c->state() = 0;
    // The list is circular, so last->next is its first node, the record read last.
    Constraint* illegal = net.constraints.last->next;
    Constraint* at_most = illegal->next;
    Constraint* binary = at_most->next;
    binary->state() = 2;
    binary->set_weight(-3);
    net.live.reset(net); // states and weights set by hand
    // A node adds its weight's size times its state less one: here 3 x (2 - 1) = 3, and the
    // at-most node below adds 1 x (4 - 1) for a total of 6.
    EXPECT_EQ(net.network_energy(), 3);
    at_most->state() = 4;
    at_most->set_weight(-1);
    net.live.reset(net);
    EXPECT_EQ(net.network_energy(), 6);
    EXPECT_EQ(net.network_violated(), 2);
    illegal->state() = 1;
    net.live.reset(net);
    // State 1 does not count as violated, so the number stays 2.
    EXPECT_EQ(net.network_violated(), 2);
}

TEST(Network, EnergySumWrapsIn32Bits) {
    VORIX net;
    load(net, example_csp());
    net.initiate();
    Islist_iter<Constraint> it(net.constraints);
    while (Constraint* c = it()) {
        c->state() = 2;
        // One above the lowest 32-bit int, so its negation still fits and the wrap comes from the
        // sum alone.
        c->set_weight(-2147483647);
    }
    net.live.reset(net);
    // 5 x 2147483647 = 10737418235, which wraps to 2147483643.
    EXPECT_EQ(net.network_energy(), 2147483643);
}

TEST(Network, ClearReleasesEverythingOnce) {
    VORIX net;
    load(net, example_csp());
    net.initiate();
    net.clear_csp();
    EXPECT_EQ(net.loaded, 0);
    EXPECT_EQ(net.num_variables, 0u);
    EXPECT_EQ(net.num_constraints, 0u);
    EXPECT_TRUE(net.constraints.empty());
    EXPECT_TRUE(net.evolved.empty());
    load(net, example_csp());
    EXPECT_EQ(net.num_constraints, 5u);
}

TEST(Network, WithoutAProblemInitiateAndIterationDoNothing) {
    VORIX net;
    EXPECT_EQ(net.initiate(), 1);
    // Without a loaded problem iteration returns 0 and counts no cycle, whereas a loaded problem
    // with no nodes returns 1.
    EXPECT_EQ(net.iteration(), 0);
    EXPECT_EQ(net.cycles, 0u);
}

} // namespace

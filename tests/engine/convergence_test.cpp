/*
 * Checks a network's start and its single cycles against results worked out by hand. A test loads
 * a small problem text, seeds net.random, calls initiate for the start values and then steps with
 * iteration, reading flags, weights, counters and tables in between. The C library's srand48 and
 * lrand48 serve as a second generator: from the same seed they give the numbers net.random will
 * give, so a test can predict draws or look for a seed with the start it needs. Later tests switch
 * the model field and run learning up to its limits.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "constraints/constraint.h"
#include "constraints/illegal.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "engine_test_util.h"

namespace {

// Two variables with one value each and a pair that forbids them: every cycle is a
// local minimum, and the node is violated throughout.
const char* const STUCK_PAIR = "9000 0 0 1 0\n9999\n";

std::vector<unsigned> order_of(VORIX& net) {
    return std::vector<unsigned>(net.node_order, net.node_order + net.num_variables);
}

// The rows read as placement: the first draw is variable 0's position, the second picks among the
// two positions left for variable 1, and variable 2 takes the last. With draws (1, 1) variable 0
// goes to position 1, the free ones are 0 and 2, variable 1 takes 2, and the order is 2, 0, 1.
TEST(NodeOrder, ThreeVariablesEachDrawSequenceGivesItsOrder) {
    // (first draw mod 3, second draw mod 2) -> order
    const std::vector<std::pair<std::pair<long, long>, std::vector<unsigned>>> table = {
        {{0, 0}, {0, 1, 2}}, {{0, 1}, {0, 2, 1}}, {{1, 0}, {1, 0, 2}},
        {{1, 1}, {2, 0, 1}}, {{2, 0}, {1, 2, 0}}, {{2, 1}, {2, 1, 0}}};
    VORIX net;
    load(net, csp({1, 1, 1}, "9999\n"));
    std::set<std::pair<long, long>> seen;
    // Seeds are tried until the six draw pairs have been seen; the bound of 1000 ends the search,
    // and the size check after the loop fails if a pair is missing.
    for (long seed = 1; seen.size() < table.size() && seed < 1000; ++seed) {
        srand48(seed);
        const long r0 = lrand48() % 3, r1 = lrand48() % 2;
        // The third draw has one choice left and changes nothing in the order, yet it is taken, so
        // it must be skipped here to reach the number that follows a cycle.
        lrand48();
        const long after = lrand48();
        net.random.seed(seed);
        net.gen_random_node_order();
        EXPECT_EQ(net.random.next(), after) << "three draws per cycle";
        for (const auto& row : table)
            if (row.first == std::make_pair(r0, r1)) {
                EXPECT_EQ(order_of(net), row.second);
            }
        seen.insert({r0, r1});
    }
    EXPECT_EQ(seen.size(), table.size());
}

TEST(NodeOrder, IsAlwaysAPermutation) {
    VORIX net;
    load(net, csp(std::vector<unsigned>(17, 1), "9999\n"));
    srand48(7);
    for (int round = 0; round < 50; ++round) {
        net.gen_random_node_order();
        std::set<unsigned> s(net.node_order, net.node_order + 17);
        EXPECT_EQ(s.size(), 17u);
        EXPECT_EQ(*s.rbegin(), 16u);
    }
}

TEST(Convergence, InitiateDrawsOneNumberPerVariableInOrder) {
    VORIX net;
    load(net, csp({3, 5, 7}, "9999\n"));
    srand48(11);
    const unsigned a = lrand48() % 3, b = lrand48() % 5, c = lrand48() % 7;
    net.random.seed(11);
    EXPECT_EQ(net.initiate(), 1);
    EXPECT_EQ(net.variables[0]->value, a);
    EXPECT_EQ(net.variables[1]->value, b);
    EXPECT_EQ(net.variables[2]->value, c);
}

TEST(Convergence, ConsecutiveLocalMinimaCountOnceAndLearnEachTime) {
    VORIX net;
    load(net, csp({1, 1}, STUCK_PAIR));
    net.random.seed(1);
    net.initiate();
    Constraint* node = net.constraints.last;
    EXPECT_EQ(node->firings(), 1u);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        EXPECT_EQ(net.iteration(), 0);
        EXPECT_EQ(net.cycle_flags, 1u);
        EXPECT_EQ(net.weights_changed, 1);
        EXPECT_EQ(net.local_minima, 1u);
        // The weight starts at -1 and drops by one per cycle, to -2, -3 and -4, while local_minima
        // stays 1 because no flip separates the minima.
        EXPECT_EQ(node->weight(), -1 - cycle);
        EXPECT_EQ(node->firings(), 1u + cycle);
        EXPECT_EQ(node->prev_state(), 2u);
    }
    EXPECT_EQ(net.network_energy(), 4);
    EXPECT_EQ(net.flips, 0u);
}

// Variable 0 has two values, 1 and 2 one each; (0,0)-(1,0) can be left, (1,0)-(2,0) never.
TEST(Convergence, ACycleThatFlipsDoesNotLearnTheNextMay) {
    long seed = 1;
    for (;; ++seed) { // a start with variable 0 on 0
        // Variable 0 takes the first draw modulo 2, so the seed can be chosen before the network
        // exists; the other domains have one value and start at 0 whatever is drawn.
        srand48(seed);
        if (lrand48() % 2 == 0) break;
    }
    VORIX net;
    load(net, csp({2, 1, 1}, "9000 0 0 1 0\n9000 1 0 2 0\n9999\n"));
    net.random.seed(seed);
    net.initiate();
    ASSERT_EQ(net.variables[0]->value, 0u);

    EXPECT_EQ(net.iteration(), 0);
    EXPECT_EQ(net.cycle_flags, 3u);
    EXPECT_EQ(net.flips, 1u);
    // Moving variable 0 to 1 cures the first pair but leaves the second violated; since something
    // flipped, no weight changes although the problem is unsolved.
    EXPECT_EQ(net.weights_changed, 0);
    EXPECT_EQ(net.local_minima, 0u);
    Islist_iter<Constraint> it(net.constraints);
    while (Constraint* c = it())
        EXPECT_EQ(c->weight(), -1);

    EXPECT_EQ(net.iteration(), 0);
    EXPECT_EQ(net.cycle_flags, 1u);
    EXPECT_EQ(net.weights_changed, 1);
    EXPECT_EQ(net.local_minima, 1u);
    EXPECT_EQ(net.constraints.last->next->weight(), -2); // (1,0)-(2,0), read last
    EXPECT_EQ(net.constraints.last->weight(), -1);
}

TEST(Convergence, FirstCycleThatFindsASolutionReturnsOne) {
    long seed = 1;
    for (;; ++seed) {
        srand48(seed);
        if (lrand48() % 2 == 0) break;
    }
    VORIX net;
    load(net, csp({2, 1}, "9000 0 0 1 0\n9999\n"));
    net.random.seed(seed);
    net.initiate();
    EXPECT_EQ(net.iteration(), 1);
    EXPECT_EQ(net.variables[0]->value, 1u);
    EXPECT_EQ(net.network_violated(), 0);
}

TEST(Convergence, EvolvedNodesGrowTablesAndInitiateDropsThem) {
    VORIX net;
    load(net, csp({1, 1}, STUCK_PAIR));
    net.model = Model::Evolutionary;
    net.random.seed(1);
    net.initiate();
    for (int cycle = 1; cycle <= 4; ++cycle) {
        EXPECT_EQ(net.iteration(), 0);
        EXPECT_EQ(net.weights_changed, 1);
        EXPECT_EQ(net.con_count[0], 1 + cycle);
        EXPECT_EQ(net.con_count[1], 1 + cycle);
        // The newest evolved node heads the circular list, at last->next, and stands at the end of
        // the variable's table, after the nodes of the file.
        EXPECT_EQ(net.con_table[0][net.con_count[0] - 1], net.evolved.last->next);
    }
    EXPECT_EQ(net.constraints.last->weight(), -1);
    EXPECT_STREQ(net.evolved.last->isA(), "Evol. Illegal");
    EXPECT_EQ(net.network_energy(), 5); // the file's node and four evolved ones
    // Evolved nodes add to the energy but not to this count, which stays at the file's one
    // violated node.
    EXPECT_EQ(net.network_violated(), 1);

    net.model = Model::Stable; // evolved nodes stay in the tables but leave the energy
    EXPECT_EQ(net.network_energy(), 1);

    net.initiate();
    EXPECT_TRUE(net.evolved.empty());
    EXPECT_EQ(net.con_count[0], net.con_base[0]);
    EXPECT_EQ(net.evolved_pool.used(), 0u);
}

TEST(Convergence, TableLimitStopsLearningWithoutOverrun) {
    VORIX net;
    load(net, csp({1, 1}, STUCK_PAIR));
    net.model = Model::Evolutionary;
    net.program_name = "vorix";
    net.random.seed(1);
    net.initiate();
    testing::internal::CaptureStderr();
    unsigned cycles = 0;
    while (!net.memory_exceeded && cycles < 20000) {
        net.iteration();
        ++cycles;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorix: Allocated memory exceeded: the evolved-node limit was reached (10000 nodes "
              "on variable 1); learning "
              "stops for this run\n");
    // One node is learned per cycle, so the flag rises in cycle 10000, the one that fills the last
    // slot, and not in a further cycle that finds no room.
    EXPECT_EQ(cycles, 10000u);
    EXPECT_EQ(net.con_count[0] - net.con_base[0], VORIX::EVOLVED_SLOTS);
    net.iteration(); // no more nodes once stopped
    EXPECT_EQ(net.con_count[0] - net.con_base[0], VORIX::EVOLVED_SLOTS);
    EXPECT_EQ(net.weights_changed, 0);
    net.initiate();
    EXPECT_EQ(net.memory_exceeded, 0);
}

TEST(Convergence, PoolLimitStopsLearningWithoutOverrun) {
    // Six stuck pairs make six nodes a cycle: the pool fills before any table does.
    std::string pairs;
    for (unsigned p = 0; p < 6; ++p)
        pairs += "9000 " + std::to_string(2 * p) + " 0 " + std::to_string(2 * p + 1) + " 0\n";
    VORIX net;
    load(net, csp(std::vector<unsigned>(12, 1), pairs + "9999\n"));
    net.model = Model::Evolutionary;
    net.random.seed(1);
    net.initiate();
    testing::internal::CaptureStderr();
    while (!net.memory_exceeded && net.cycles < 20000)
        net.iteration();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), // no program name set: the bare message
              "Allocated memory exceeded: the evolved-node limit was reached (50000 nodes in all); "
              "learning stops for this "
              "run\n");
    EXPECT_EQ(net.evolved_pool.used(), EvolvedPool::POOL_SIZE);
    // Each variable is in one pair and gains one node per cycle, so with six nodes a cycle the
    // pool of 50000 is full after about 8333 cycles, short of the 10000 slots of a table.
    EXPECT_LT(net.con_count[0] - net.con_base[0], VORIX::EVOLVED_SLOTS);
    net.initiate();
    EXPECT_EQ(net.evolved_pool.used(), 0u);
}

TEST(Convergence, SidewaysModelMovesAmongEqualLabels) {
    // No constraints: every label ties at 0; Stable never moves, Sideways draws each time.
    VORIX net;
    load(net, csp({4, 4, 4}, "9999\n"));
    net.random.seed(5);
    net.initiate();
    net.model = Model::Stable;
    EXPECT_EQ(net.iteration(), 1);
    EXPECT_EQ(net.flips, 0u);
    net.model = Model::Sideways;
    for (int i = 0; i < 10; ++i)
        net.iteration();
    EXPECT_GT(net.flips, 0u);
}

} // namespace

// The network's cycle against a plain full recomputation kept here: every variable clears its
// inputs and asks every node of its table, every node is walked for the firings and the
// learning, the node order is found by scanning for free positions. Both run from the same
// text and seed; after every cycle every label, input, firing count, node state, weight,
// prev_state and counter must agree, and the live inputs must equal a fresh recomputation.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "constraints/constraint.h"
#include "constraints/illegal.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "engine_test_util.h"
#include "problems.h"

namespace {

// ---- The plain full recomputation ----

void plain_node_order(VORIX& net) {
    // No variable has the index n, so n marks a position that is still free.
    const unsigned n = net.num_variables;
    for (unsigned i = 0; i < n; ++i)
        net.node_order[i] = n;
    for (unsigned k = 0; k < n; ++k) {
        // Variable k goes to the r-th free position, counted from 0, with n - k positions left.
        // For n = 3 and draws 1, 0, 0, variable 0 takes position 1, variable 1 position 0 and
        // variable 2 position 2, giving the order 1 0 2.
        long r = net.random.next() % static_cast<long>(n - k);
        unsigned pos = 0;
        for (;; ++pos)
            if (net.node_order[pos] == n && r-- == 0) break;
        net.node_order[pos] = k;
    }
}

int plain_learn(VORIX& net) {
    int changed = 0;
    Islist_iter<Constraint> it(net.constraints);
    // A state of 2 or more means violated throughout this file. Such a node loses one unit of
    // weight, and the number of changed nodes becomes weights_changed.
    while (Constraint* c = it())
        if (c->state() >= 2) {
            c->set_weight(c->weight() - 1);
            ++changed;
        }
    return changed;
}

// Instead of changing weights, adds one evolved node for each violated node of the original list,
// forbidding the labels that violate it now. Evolved nodes are not walked, so they breed no
// further ones. Once a limit has been hit, later calls make nothing.
int plain_ev_learn(VORIX& net) {
    int made = 0;
    if (net.memory_exceeded) return made;
    Islist_iter<Constraint> it(net.constraints);
    while (Constraint* c = it()) {
        if (c->state() < 2) continue;
        // Tested before the node is built, so a full pool ends the pass without counting a node.
        if (net.evolved_pool.full()) {
            net.memory_exceeded = 1;
            break;
        }
        c->get_violated_labels(net.variables, *net.violated_labels);
        Constraint* e = new (net.evolved_pool) EvIllegalC(*net.violated_labels);
        // used() already includes the node just placed, so its index is one less. The state table
        // must reach that index before attach() ties the node to it, and init_state() comes after
        // both.
        const unsigned entry = net.evolved_pool.used() - 1;
        net.evolved_states.grow(entry + 1);
        e->attach(net.evolved_states, entry);
        e->init_state(net.variables);
        net.evolved.insert(e);
        int table_full = 0;
        // The loop goes on after a table fills up, so the node is attached to each of its
        // variables before the pass stops. Unlike the full pool, this case still counts the node.
        for (unsigned v = e->get_first_var(); v != END_MARK; v = e->get_next_var()) {
            net.attach_evolved(v, e);
            if (net.con_count[v] - net.con_base[v] >= VORIX::EVOLVED_SLOTS) table_full = 1;
        }
        ++made;
        if (table_full) {
            net.memory_exceeded = 1;
            break;
        }
    }
    return made;
}

unsigned plain_violated(VORIX& net) {
    unsigned violated = 0;
    Islist_iter<Constraint> it(net.constraints);
    // Covers the original list only; violated evolved nodes do not keep the network from being
    // solved.
    while (Constraint* c = it())
        violated += c->state() >= 2 ? 1 : 0;
    return violated;
}

int plain_energy(VORIX& net) {
    unsigned e = 0;
    auto add = [&e](Islist<Constraint>& list) {
        Islist_iter<Constraint> it(list);
        // A violated node adds (state - 1) times its negated weight: state 3 with weight -2 adds
        // 4. The unsigned arithmetic wraps, and the final cast brings back the signed value.
        while (Constraint* c = it())
            if (c->state() >= 2) e -= (c->state() - 1) * static_cast<unsigned>(c->weight());
    };
    add(net.constraints);
    // Evolved nodes may remain after a switch to another model, but only the Evolutionary model
    // counts them.
    if (net.model == Model::Evolutionary) add(net.evolved);
    return static_cast<int>(e);
}

// One cycle: draw the order, remember the states, update the variables one by one, count the
// firings, then learn if nothing moved. Returns 1 when solved, otherwise 0.
int plain_iteration(VORIX& net) {
    ++net.cycles;
    // Read before the flags are overwritten below, because the local-minimum count depends on the
    // cycle before.
    const unsigned previous_flags = net.cycle_flags;
    plain_node_order(net);
    // The copy must be taken before the first flip, or prev_state would already hold states of
    // this cycle.
    Islist_iter<Constraint> remember(net.constraints);
    while (Constraint* c = remember())
        c->prev_state() = c->state();
    unsigned flags = 0;
    for (unsigned k = 0; k < net.num_variables; ++k) {
        const unsigned v = net.node_order[k];
        Variable* var = net.variables[v];
        // Inputs are added up afresh when the variable's turn comes, so they include the flips
        // made by variables earlier in the order.
        var->clear_input();
        for (int j = 0; j < net.con_count[v]; ++j)
            net.con_table[v][j]->update_var_input(net.variables, v);
        const unsigned r = var->activate(net.model == Model::Sideways ? 1 : 0, net.random);
        // A result above 1 is a changed label. The variable's nodes are updated at once, since the
        // next variable reads their states.
        if (r > 1) {
            ++net.flips;
            for (int j = 0; j < net.con_count[v]; ++j)
                net.con_table[v][j]->update_state(net.variables, v);
        }
        flags |= r;
    }
    net.cycle_flags = flags;
    // Firings are counted once per cycle, from the states left after the last flip.
    Islist_iter<Constraint> fire(net.constraints);
    while (Constraint* c = fire())
        if (c->state() >= 2) ++c->firings();
    // Returns before weights_changed is cleared, so a solving cycle leaves the earlier figure
    // standing and learns nothing.
    if (flags == 0 || plain_violated(net) == 0) return 1;
    net.weights_changed = 0;
    // Exactly 1 means that no label changed while at least one variable still raised the low flag.
    // A stretch of such cycles counts as one local minimum, at its first cycle, though learning
    // happens in each.
    if (flags == 1) {
        net.weights_changed =
            net.model == Model::Evolutionary ? plain_ev_learn(net) : plain_learn(net);
        if (previous_flags != 1) ++net.local_minima;
    }
    return 0;
}

// ---- Comparison ----

std::vector<Constraint*> nodes_of(Islist<Constraint>& list) {
    std::vector<Constraint*> nodes;
    Islist_iter<Constraint> it(list);
    while (Constraint* c = it())
        nodes.push_back(c);
    return nodes;
}

void expect_same_nodes(Islist<Constraint>& fast, Islist<Constraint>& plain, const char* which) {
    const std::vector<Constraint*> a = nodes_of(fast), b = nodes_of(plain);
    // The loop indexes both vectors with the same i, so a difference in length has to stop the
    // check first.
    ASSERT_EQ(a.size(), b.size()) << which;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i]->state(), b[i]->state()) << which << " node " << i;
        ASSERT_EQ(a[i]->weight(), b[i]->weight()) << which << " node " << i;
        ASSERT_EQ(a[i]->firings(), b[i]->firings()) << which << " node " << i;
        ASSERT_EQ(a[i]->prev_state(), b[i]->prev_state()) << which << " node " << i;
        // The printed forms are compared too, so a difference that shows only through operator<<
        // also fails.
        std::ostringstream ta, tb;
        ta << *a[i];
        tb << *b[i];
        ASSERT_EQ(ta.str(), tb.str()) << which << " node " << i;
    }
}

// The inputs that the nodes of v's table would add up now.
std::vector<int> recomputed_inputs(VORIX& net, unsigned v) {
    Variable& var = *net.variables[v];
    // update_var_input() adds into the variable's own input array, so that array is borrowed for
    // the sum and restored afterwards. Otherwise the check itself would alter the network it
    // examines.
    std::vector<int> saved(var.input, var.input + var.domain_size);
    var.clear_input();
    for (int j = 0; j < net.con_count[v]; ++j)
        net.con_table[v][j]->update_var_input(net.variables, v);
    std::vector<int> inputs(var.input, var.input + var.domain_size);
    std::copy(saved.begin(), saved.end(), var.input);
    return inputs;
}

void expect_same(VORIX& fast, VORIX& plain, bool deep) {
    ASSERT_EQ(fast.cycles, plain.cycles);
    ASSERT_EQ(fast.flips, plain.flips) << "cycle " << fast.cycles;
    ASSERT_EQ(fast.local_minima, plain.local_minima) << "cycle " << fast.cycles;
    ASSERT_EQ(fast.weights_changed, plain.weights_changed) << "cycle " << fast.cycles;
    ASSERT_EQ(fast.cycle_flags, plain.cycle_flags) << "cycle " << fast.cycles;
    ASSERT_EQ(fast.memory_exceeded, plain.memory_exceeded) << "cycle " << fast.cycles;
    ASSERT_EQ(fast.network_violated(), static_cast<int>(plain_violated(plain)));
    ASSERT_EQ(fast.network_energy(), plain_energy(plain)) << "cycle " << fast.cycles;
    for (unsigned v = 0; v < fast.num_variables; ++v) {
        const Variable& a = *fast.variables[v];
        const Variable& b = *plain.variables[v];
        // The order is first drawn inside a cycle, so there is nothing to compare right after
        // initiate().
        if (fast.cycles > 0) {
            ASSERT_EQ(fast.node_order[v], plain.node_order[v]) << "cycle " << fast.cycles;
        }
        ASSERT_EQ(a.value, b.value) << "variable " << v << " cycle " << fast.cycles;
        ASSERT_EQ(a.old_value, b.old_value) << "variable " << v;
        for (unsigned l = 0; l < a.domain_size; ++l) {
            ASSERT_EQ(a.input[l], b.input[l])
                << "label " << v << "," << l << " cycle " << fast.cycles;
            ASSERT_EQ(a.firings[l], b.firings[l]) << "label " << v << "," << l;
        }
    }
    // Walking the nodes and recomputing the inputs costs far more than the checks above, so long
    // runs ask for it only at intervals.
    if (!deep) return;
    expect_same_nodes(fast.constraints, plain.constraints, "list");
    expect_same_nodes(fast.evolved, plain.evolved, "evolved");
    for (unsigned v = 0; v < fast.num_variables; ++v) {
        ASSERT_EQ(fast.con_count[v], plain.con_count[v]);
        const std::vector<int> expected = recomputed_inputs(fast, v);
        const int* live = fast.live.inputs_of(v);
        ASSERT_EQ(std::vector<int>(live, live + expected.size()), expected)
            << "live inputs of variable " << v << " cycle " << fast.cycles;
    }
}

// Runs both networks side by side; the model may change every `switch_every` cycles.
// limit_cycle, when given, receives the cycle at which the evolved-node limits stopped the
// run (0 if they did not).
void side_by_side(const std::string& text, Model model, long seed, unsigned cycles,
                  unsigned deep_every = 1, unsigned switch_every = 0,
                  unsigned* limit_cycle = nullptr) {
    SCOPED_TRACE("model " + std::to_string(static_cast<int>(model)) + " seed " +
                 std::to_string(seed));
    VORIX fast, plain;
    load(fast, text);
    load(plain, text);
    fast.model = plain.model = model;
    // Each network has its own generator with the same seed. Both must draw equally often and in
    // the same order, or their runs drift apart.
    fast.random.seed(seed);
    plain.random.seed(seed);
    testing::internal::CaptureStderr(); // the evolved-node limit says so on stderr
    fast.initiate();
    plain.initiate();
    expect_same(fast, plain, true);
    for (unsigned cycle = 1; cycle <= cycles; ++cycle) {
        // The change comes before the cycle: with switch_every = 7, cycle 7 is the first under the
        // next model, and Evolutionary is followed by Stable.
        if (switch_every && cycle % switch_every == 0)
            fast.model = plain.model = static_cast<Model>((static_cast<int>(fast.model) + 1) % 3);
        const int solved = fast.iteration();
        ASSERT_EQ(solved, plain_iteration(plain)) << "cycle " << cycle;
        expect_same(fast, plain, cycle % deep_every == 0);
        // A failed ASSERT inside expect_same() only leaves that function, so the loop has to look
        // for it.
        if (testing::Test::HasFatalFailure()) break;
        if (solved || fast.memory_exceeded) {
            if (fast.memory_exceeded) {
                // The limit can fall on a cycle that got only the short comparison, so the full
                // one is made before stopping.
                expect_same(fast, plain, true);
                // Written only here, so the caller supplies the starting value.
                if (limit_cycle) *limit_cycle = cycle;
                break;
            }
            // A solved problem is started again without reseeding, so the remaining cycles also
            // test that initiate() clears both networks alike.
            fast.initiate();
            plain.initiate();
        }
    }
    testing::internal::GetCapturedStderr();
}

// A random problem with every kind of node: mixed domain sizes, pairs and matrices,
// at-most and at-least records, illegal tuples of arity 1 to 4.
std::string random_problem(unsigned seed) {
    std::mt19937 rng(seed);
    // Gives 0 to n - 1; n must not be 0. The problems thus have 3 to 10 variables with 1 to 5
    // values each.
    auto below = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    const unsigned n = 3 + below(8);
    std::vector<unsigned> domains(n);
    unsigned largest = 0;
    for (unsigned& d : domains) {
        d = 1 + below(5);
        largest = std::max(largest, d);
    }
    // Shuffles the indices of all variables and keeps the first k, which must not exceed n. The
    // standard does not fix how std::shuffle uses its draws, so another library may make other
    // problems from the same seed.
    auto distinct_vars = [&](unsigned k) {
        std::vector<unsigned> all(n);
        for (unsigned v = 0; v < n; ++v)
            all[v] = v;
        std::shuffle(all.begin(), all.end(), rng);
        all.resize(k);
        return all;
    };
    std::ostringstream s;
    for (unsigned r = 0, pairs = 2 + below(3 * n); r < pairs; ++r) {
        const std::vector<unsigned> ij = distinct_vars(2);
        s << "9000 " << ij[0] << ' ' << below(domains[ij[0]]) << ' ' << ij[1] << ' '
          << below(domains[ij[1]]) << '\n';
    }
    for (unsigned r = 0, matrices = below(3); r < matrices; ++r) {
        const std::vector<unsigned> ij = distinct_vars(2);
        s << ij[0] << ' ' << ij[1] << '\n';
        // One line per value of the first variable and one entry per value of the second; about a
        // third of the entries forbid their pair.
        for (unsigned a = 0; a < domains[ij[0]]; ++a) {
            for (unsigned b = 0; b < domains[ij[1]]; ++b)
                s << (below(3) == 0 ? 0 : 1) << ' ';
            s << '\n';
        }
    }
    for (unsigned r = 0, records = below(3); r < records; ++r) {
        // At-least records need largest > 1, because below(largest - 1) would otherwise divide by
        // zero. They leave at least one value uncounted, while at-most records may count every
        // value.
        const bool at_least = largest > 1 && below(2) == 0;
        const unsigned m = 1 + below(n);
        const unsigned values = at_least ? 1 + below(largest - 1) : 1 + below(largest);
        const unsigned bound = at_least ? below(m + 1) : below(m + 1);
        s << (at_least ? 9020 : 9010) << ' ' << m << ' ' << values << ' ' << bound << '\n';
        for (unsigned v : distinct_vars(m))
            s << v << ' ';
        s << '\n';
        // Values come from the largest domain, so a record can count a value that some of its
        // variables do not have.
        std::vector<unsigned> vals(largest);
        for (unsigned a = 0; a < largest; ++a)
            vals[a] = a;
        std::shuffle(vals.begin(), vals.end(), rng);
        for (unsigned k = 0; k < values; ++k)
            s << vals[k] << ' ';
        s << '\n';
    }
    for (unsigned r = 0, tuples = below(4); r < tuples; ++r) {
        const unsigned k = 1 + below(std::min(4u, n));
        s << "9050 " << k << '\n';
        for (unsigned v : distinct_vars(k))
            s << v << ' ' << below(domains[v]) << '\n';
    }
    return csp(domains, s.str() + "9999\n");
}

class SideBySide : public testing::TestWithParam<Model> {};

TEST_P(SideBySide, RandomProblemsOfEveryNodeKind) {
    for (unsigned problem = 1; problem <= 60; ++problem) {
        const std::string text = random_problem(problem);
        // The trace prints the whole problem text with a failure, so the case can be replayed on
        // its own.
        SCOPED_TRACE("problem " + std::to_string(problem) + ":\n" + text);
        for (long seed = 1; seed <= 3; ++seed) {
            side_by_side(text, GetParam(), seed, 150);
            // Stops at the first failing problem, since the ASSERTs in side_by_side() do not end
            // this test.
            if (HasFatalFailure()) return;
        }
    }
}

std::string model_name(const testing::TestParamInfo<Model>& info) {
    // Indexed by the numeric value of Model, so the names must keep the order of the enumerators.
    static const char* const names[] = {"Stable", "Sideways", "Evolutionary"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Models, SideBySide,
                         testing::Values(Model::Stable, Model::Sideways, Model::Evolutionary),
                         model_name);

TEST(SideBySideRuns, ModelChangedBetweenCycles) {
    // Continues after the 60 problems above. The switches leave evolved nodes in place while the
    // other models run, which the fixed-model runs do not reach.
    for (unsigned problem = 61; problem <= 80; ++problem)
        side_by_side(random_problem(problem), Model::Evolutionary, 7, 200, 1, 7);
}

TEST(SideBySideRuns, LargerProblemsOfEveryKind) {
    // These networks are large enough that the full comparison is made only every tenth cycle.
    side_by_side(problems::queens(12), Model::Stable, 3, 300, 10);
    side_by_side(problems::at_most_heavy(60, 6, 40, 8, 2), Model::Sideways, 4, 300, 10);
    side_by_side(problems::random_binary(40, 6, 0.3, 0.4, 5), Model::Evolutionary, 5, 300, 10);
}

// Up to the evolved-node limits: 50 stuck pairs on one variable fill its table (50 evolved
// nodes a cycle), 100 disjoint ones fill the pool first (100 a cycle, 500 on each table).
TEST(SideBySideRuns, EvolvedNodeLimits) {
    std::string star, pairs;
    // Each variable has one value, so nothing can flip and the 50 pairs stay violated. After 200
    // cycles variable 0 carries 200 x 50 = 10000 evolved nodes, the others 200 each.
    for (unsigned p = 1; p <= 50; ++p)
        star += "9000 0 0 " + std::to_string(p) + " 0\n";
    unsigned stopped = 0;
    side_by_side(csp(std::vector<unsigned>(51, 1), star + "9999\n"), Model::Evolutionary, 1, 250,
                 20, 0, &stopped);
    EXPECT_EQ(stopped, 200u);
    // No variable is shared here, so the tables fill slowly: 500 cycles put 500 x 100 = 50000
    // nodes into the pool but only 500 on each table.
    for (unsigned p = 0; p < 100; ++p)
        pairs += "9000 " + std::to_string(2 * p) + " 0 " + std::to_string(2 * p + 1) + " 0\n";
    side_by_side(csp(std::vector<unsigned>(200, 1), pairs + "9999\n"), Model::Evolutionary, 1, 600,
                 50, 0, &stopped);
    EXPECT_EQ(stopped, 501u); // the 501st cycle finds the pool full
}

} // namespace

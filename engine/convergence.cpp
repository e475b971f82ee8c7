#include <algorithm>
#include <cstring>
#include <iostream>

#include "constraints/constraint.h"
#include "constraints/illegal.h"
#include "engine/variable.h"
#include "engine/vorix.h"

int VORIX::initiate() {
    if (!loaded) return 1;
    flips = 0;
    local_minima = 0;
    cycle_flags = 0;
    memory_exceeded = 0;

    for (unsigned i = 0; i < num_variables; ++i)
        con_count[i] = con_base[i];
    while (Constraint* c = evolved.get())
        delete c;
    evolved_pool.release_all();
    evolved_states.release();
    node_states.own_pages(); // in a forked worker: its own copy, made at once

    for (unsigned i = 0; i < num_variables; ++i)
        variables[i]->init_state(random);
    if (start_hook) start_hook(*this);
    Islist_iter<Constraint> it(constraints);
    while (Constraint* c = it())
        c->init_state(variables);
    live.reset(*this);
    free_positions_.reserve(2 * num_variables + 1); // the cycles allocate nothing

    cycles = 0;
    weights_changed = 0;
    if (record_session) {
        report << "\n-----\nVORIX convergence procedure on " << csp_name << "\n-----\n\n";
        write_report_file();
    }
    return 1;
}

// One cycle. The inputs were kept up to date by every flip and weight change, so a variable's
// turn reads them and activates: the cost is the labels plus the nodes that watch the labels
// that flipped, never the whole tables.
int VORIX::iteration() {
    if (!loaded) return 0;
    ++cycles;
    const unsigned previous_flags = cycle_flags;
    gen_random_node_order();
    live.start_cycle(*this);

    const unsigned n = num_variables;
    const int sideways = model == Model::Sideways ? 1 : 0;
    const unsigned* order = node_order;
    Variable* const* vars = variables;
    unsigned flags = 0;
    unsigned flipped = 0;
    for (unsigned k = 0; k < n; ++k) {
        const unsigned v = order[k];
        Variable* var = vars[v];
        // The variable's inputs as its nodes would add them up now, kept for the inspection.
        std::memcpy(var->input, live.inputs_of(v), var->domain_size * sizeof(int));
        if (!pruned_labels.empty()) shut_pruned(v, var->input, var->domain_size);
        const unsigned r = var->activate(sideways, random);
        if (r > 1) {
            ++flipped;
            live.flip(*this, v, var->old_value, var->value);
        }
        flags |= r;
    }
    flips += flipped;
    cycle_flags = flags;

    for (Constraint* c : live.violated())
        ++c->firings();
    const int violated = network_violated();

    if (flags == 0 || violated == 0) {
        if (record_session) write_report_file();
        return 1;
    }

    weights_changed = 0;
    if (flags == 1) {
        weights_changed = model == Model::Evolutionary ? ev_learn_weights() : learn_weights();
        if (previous_flags != 1) ++local_minima;
    }
    if (record_session) write_report_file();
    return 0;
}

// The k-th variable goes to the r-th still free position, r drawn modulo the number of free
// positions: each permutation comes from exactly one sequence of draws. The free positions
// are counted in a Fenwick tree over a power of two of positions (those past n never free),
// so finding the r-th costs log n steps without a branch to mispredict.
void VORIX::gen_random_node_order() {
    const unsigned n = num_variables;
    unsigned size = 1;
    while (size < n)
        size *= 2;
    std::vector<unsigned>& tree = free_positions_; // tree[i]: free positions in (i - lowbit(i), i]
    tree.assign(size + 1, 0);
    for (unsigned i = 1; i <= size; ++i) {
        tree[i] += i <= n ? 1 : 0;
        const unsigned parent = i + (i & (0u - i));
        if (parent <= size) tree[parent] += tree[i];
    }

    unsigned* order = node_order;
    const unsigned* counts = tree.data();
    for (unsigned k = 0; k < n; ++k) {
        unsigned r = random.below(n - k);
        // The longest prefix with at most r free positions ends just before the r-th one.
        unsigned at = 0;
        for (unsigned step = size; step > 0; step /= 2) {
            const unsigned free_there = counts[at + step];
            const bool past = free_there <= r;
            at += past ? step : 0;
            r -= past ? free_there : 0;
        }
        order[at] = k; // position at, counted from 0, is tree index at + 1
        for (unsigned i = at + 1; i <= size; i += i & (0u - i))
            --tree[i];
    }
}

int VORIX::learn_weights() {
    for (Constraint* c : live.violated()) {
        live.lower_weight(*c);
        c->set_weight(c->weight() - 1);
    }
    return static_cast<int>(live.violated().size());
}

// Each violated node of the file, in list order, hands over its labels to a new evolved
// node. When a table has taken EVOLVED_SLOTS evolved entries or the pool is full, learning
// stops for the rest of the run: the caller sees memory_exceeded and ends or pauses the run.
int VORIX::ev_learn_weights() {
    int made = 0;
    if (memory_exceeded) return made;
    learners_.assign(live.violated().begin(), live.violated().end());
    std::sort(learners_.begin(), learners_.end(),
              [](const Constraint* a, const Constraint* b) { return a->ordinal < b->ordinal; });
    for (Constraint* c : learners_) {
        if (evolved_pool.full()) {
            report_memory_exceeded(std::to_string(EvolvedPool::POOL_SIZE) + " nodes in all");
            break;
        }
        c->get_violated_labels(variables, *violated_labels);
        auto* e = new (evolved_pool) EvIllegalC(*violated_labels);
        const unsigned entry = evolved_pool.used() - 1;
        evolved_states.grow(entry + 1);
        e->attach(evolved_states, entry);
        e->init_state(variables);
        evolved.insert(e);

        // Attach to every variable first so the node is never half listed; a table
        // that was below the limit has room for this one more entry.
        unsigned full_table = END_MARK;
        for (unsigned v = e->get_first_var(); v != END_MARK; v = e->get_next_var()) {
            attach_evolved(v, e);
            if (con_count[v] - con_base[v] >= EVOLVED_SLOTS && full_table == END_MARK)
                full_table = v;
        }
        live.add_evolved(*e);
        ++made;
        if (full_table != END_MARK) {
            report_memory_exceeded(std::to_string(EVOLVED_SLOTS) + " nodes on variable " +
                                   std::to_string(full_table));
            break;
        }
    }
    return made;
}

void VORIX::report_memory_exceeded(const std::string& limit) {
    // The classic text first: scripts may look for it; then what the limit was.
    say("Allocated memory exceeded: the evolved-node limit was reached (" + limit +
        "); learning stops for this run");
    memory_exceeded = 1;
}

void VORIX::say(const std::string& message) const {
    if (!program_name.empty()) std::cerr << program_name << ": ";
    std::cerr << message << '\n';
}

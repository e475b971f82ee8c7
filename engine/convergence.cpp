#include <cstdlib>
#include <iostream>

#include "constraints/constraint.h"
#include "constraints/illegal.h"
#include "engine/globals.h"
#include "engine/variable.h"
#include "engine/vorix.h"

int VORIX::initiate() {
    if (!loaded) return 1;
    flips = 0;
    local_minima = 0;
    cycle_flags = 0;
    memory_exceeded = 0;

    for (unsigned i = 0; i < num_variables; ++i) con_count[i] = con_base[i];
    while (Constraint* c = evolved.get()) delete c;

    for (unsigned i = 0; i < num_variables; ++i) variables[i]->init_state();
    Islist_iter<Constraint> it(constraints);
    while (Constraint* c = it()) c->init_state();

    cycles = 0;
    weights_changed = 0;
    if (RECORD_SESSION) {
        report << "\n-----\nVORIX convergence procedure on " << csp_name << "\n-----\n\n";
        write_report_file();
    }
    MaxValue = 45;
    return 1;
}

// One cycle. The cost is the sum of the visited tables: one update_var_input per
// attachment, plus one update_state per attachment of a variable that flipped.
int VORIX::iteration() {
    if (!loaded) return 0;
    ++cycles;
    const unsigned previous_flags = cycle_flags;
    gen_random_node_order();

    Islist_iter<Constraint> remember(constraints);
    while (Constraint* c = remember()) c->prev_state = c->state;

    const unsigned n = num_variables;
    const int sideways = model == 1 ? 1 : 0;
    const unsigned* order = node_order;
    Variable* const* vars = variables;
    unsigned flags = 0;
    unsigned flipped = 0;
    for (unsigned k = 0; k < n; ++k) {
        const unsigned v = order[k];
        Variable* var = vars[v];
        Constraint* const* table = con_table[v];
        const int used = con_count[v];

        var->clear_input();
        for (int j = 0; j < used; ++j) table[j]->update_var_input(v);
        const unsigned r = var->activate(sideways);
        if (r > 1) {
            ++flipped;
            for (int j = 0; j < used; ++j) table[j]->update_state(v);
        }
        flags |= r;
    }
    flips += flipped;
    cycle_flags = flags;

    int violated = 0;
    Islist_iter<Constraint> fire(constraints);
    while (Constraint* c = fire())
        if (c->state >= 2) {
            ++c->firings;
            ++violated;
        }

    if (flags == 0 || violated == 0) {
        if (RECORD_SESSION) write_report_file();
        return 1;
    }

    weights_changed = 0;
    if (flags == 1) {
        weights_changed = model == 2 ? ev_learn_weights() : learn_weights();
        if (previous_flags != 1) ++local_minima;
    }
    if (RECORD_SESSION) write_report_file();
    return 0;
}

// The k-th variable goes to the r-th still free position, r drawn modulo the number of
// free positions: each permutation comes from exactly one sequence of draws.
void VORIX::gen_random_node_order() const {
    const unsigned n = num_variables;
    unsigned* order = node_order;
    for (unsigned i = 0; i < n; ++i) order[i] = n;
    for (unsigned k = 0; k < n; ++k) {
        long r = lrand48() % static_cast<long>(n - k);
        unsigned pos = 0;
        for (;; ++pos)
            if (order[pos] == n && r-- == 0) break;
        order[pos] = k;
    }
}

int VORIX::learn_weights() {
    int changed = 0;
    Islist_iter<Constraint> it(constraints);
    while (Constraint* c = it())
        if (c->state >= 2) {
            --c->weight;
            ++changed;
        }
    return changed;
}

// Each violated node of the file hands over its labels to a new evolved node. When a
// table has taken EVOLVED_SLOTS evolved entries or the pool is full, learning stops for
// the rest of the run: the caller sees memory_exceeded and ends or pauses the run.
int VORIX::ev_learn_weights() {
    int made = 0;
    if (memory_exceeded) return made;
    Islist_iter<Constraint> it(constraints);
    while (Constraint* c = it()) {
        if (c->state < 2) continue;
        if (EvIllegalC::pool_full()) {
            report_memory_exceeded();
            break;
        }
        c->get_violated_labels(*violated_labels);
        Constraint* e = new EvIllegalC(*violated_labels);
        e->init_state();
        evolved.insert(e);

        // Attach to every variable first so the node is never half listed; a table
        // that was below the limit has room for this one more entry.
        int table_full = 0;
        for (unsigned v = e->get_first_var(); v != END_MARK; v = e->get_next_var()) {
            con_table[v][con_count[v]++] = e;
            if (con_count[v] - con_base[v] >= EVOLVED_SLOTS) table_full = 1;
        }
        ++made;
        if (table_full) {
            report_memory_exceeded();
            break;
        }
    }
    return made;
}

void VORIX::report_memory_exceeded() {
    std::cerr << ": Allocated memory exceeded\n";
    memory_exceeded = 1;
}

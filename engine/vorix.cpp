#include "engine/vorix.h"

#include <algorithm>

#include "constraints/binary.h"
#include "constraints/constraint.h"
#include "engine/csp_reader.h"
#include "engine/variable.h"

VORIX::VORIX() = default;

// The default leaves a quarter of the machine to everything else.
unsigned long long VORIX::loader_memory_limit() const {
    return max_memory ? max_memory : default_load_memory_limit();
}

VORIX::~VORIX() {
    if (loaded) clear_csp();
}

// Every step tolerates a part that was never built, so a load that failed half way can
// be released the same way as a complete problem.
void VORIX::clear_csp() {
    while (Constraint* c = evolved.get())
        delete c;
    evolved_pool.release_all();
    evolved_states.release();
    delete[] con_base;
    con_base = nullptr;
    delete violated_labels;
    violated_labels = nullptr;
    // The nodes of the file live in the arena: destroyed one by one, released as a whole.
    while (Constraint* c = constraints.get())
        c->~Constraint();
    node_arena.release();
    node_states.release();
    evolved_states.release();
    live.clear();

    if (variables)
        for (unsigned i = 0; i < num_variables; ++i)
            delete variables[i];
    delete[] variables;
    variables = nullptr;
    delete[] node_order;
    node_order = nullptr;
    delete[] con_count;
    con_count = nullptr;

    if (con_table)
        for (unsigned i = 0; i < num_variables; ++i)
            delete[] con_table[i];
    delete[] con_table;
    con_table = nullptr;

    table_room_ = {};
    connections_.clear();

    num_variables = 0;
    num_constraints = 0;
    loaded = 0;
}

void VORIX::init_constraint_table(const int* counts) {
    const unsigned n = num_variables;
    con_table = new Constraint**[n]();
    con_count = new int[n]();
    con_base = new int[n]();
    int* fill = new int[n]();

    // A binary node's two variables are known without its cursor.
    if (counts) std::copy(counts, counts + n, con_count);
    Islist_iter<Constraint> count_nodes(constraints);
    while (Constraint* c = counts ? nullptr : count_nodes()) {
        if (c->shape() == NodeShape::Binary) {
            const auto* b = static_cast<const BinaryC*>(c);
            ++con_count[b->var1];
            ++con_count[b->var2];
            continue;
        }
        for (unsigned v = c->get_first_var(); v != END_MARK; v = c->get_next_var())
            ++con_count[v];
    }

    // Evolved nodes get room as they come (grow_table): a problem of many variables does not
    // pay for EVOLVED_SLOTS entries each.
    table_room_.assign(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        table_room_[i] = con_count[i] + FIRST_EVOLVED_ROOM;
        con_table[i] = new Constraint*[static_cast<std::size_t>(table_room_[i])];
    }

    Islist_iter<Constraint> place_nodes(constraints);
    while (Constraint* c = place_nodes()) {
        if (c->shape() == NodeShape::Binary) {
            const auto* b = static_cast<const BinaryC*>(c);
            con_table[b->var1][fill[b->var1]++] = c;
            con_table[b->var2][fill[b->var2]++] = c;
            continue;
        }
        for (unsigned v = c->get_first_var(); v != END_MARK; v = c->get_next_var())
            con_table[v][fill[v]++] = c;
    }

    delete[] fill;
    for (unsigned i = 0; i < n; ++i)
        con_base[i] = con_count[i];
}

void VORIX::grow_table(unsigned v) {
    const int evolved_room = table_room_[v] - con_base[v];
    const int room =
        std::max(con_base[v] + std::min(2 * evolved_room, EVOLVED_SLOTS), con_count[v] + 1);
    Constraint** bigger = new Constraint*[static_cast<std::size_t>(room)];
    std::copy(con_table[v], con_table[v] + con_count[v], bigger);
    delete[] con_table[v];
    con_table[v] = bigger;
    table_room_[v] = room;
}

const VariableGraph& VORIX::connections() const {
    if (!connections_.built() && loaded) connections_.build(*this);
    return connections_;
}

// Weighted violation: a node in state s >= 2 counts s - 1 times its (negative) weight.
// The sum wraps in 32 bits.
static unsigned weighted_violation(const std::vector<Constraint*>& violated) {
    unsigned e = 0;
    for (const Constraint* c : violated)
        e -= (c->state() - 1) * static_cast<unsigned>(c->weight());
    return e;
}

int VORIX::network_energy() const {
    unsigned e = weighted_violation(live.violated());
    if (model == Model::Evolutionary) e += weighted_violation(live.violated_evolved());
    return static_cast<int>(e);
}

int VORIX::network_violated() const {
    return static_cast<int>(live.violated().size());
}

int VORIX::set_show_connections() {
    Islist_iter<Constraint> next(constraints);
    for (Constraint* node = next(); node; node = next())
        node->show_connections = 1;
    return 1;
}

int VORIX::unset_show_connections() {
    Islist_iter<Constraint> next(constraints);
    for (Constraint* node = next(); node; node = next())
        node->show_connections = 0;
    return 1;
}

#include "engine/live_state.h"

#include <algorithm>

#include "constraints/atmost.h"
#include "constraints/binary.h"
#include "constraints/illegal.h"
#include "constraints/measured.h"
#include "engine/huge_pages.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// What a node in `state` sends to a label whose own flag is `own`: weight x (state - own)
// when that difference is positive as a signed number, else nothing. Wraps in 32 bits, as the
// nodes' own update_var_input does.
inline unsigned amount(unsigned state, unsigned own, int weight) {
    const int d = static_cast<int>(state - own);
    return d > 0 ? static_cast<unsigned>(d) * static_cast<unsigned>(weight) : 0u;
}

using Kind = NodeShape;

Kind kind_of(const Constraint& c) {
    return c.shape();
}

constexpr unsigned TUPLE_BIT = 1; // in a watch entry: the node is an illegal tuple
constexpr unsigned PREFETCH_AHEAD = 4;

void insert(std::vector<Constraint*>& set, Constraint& c) {
    c.set_violated_at(static_cast<unsigned>(set.size()));
    set.push_back(&c);
}

void erase(std::vector<Constraint*>& set, Constraint& c) {
    Constraint* last = set.back();
    const unsigned at = c.violated_at();
    set[at] = last;
    last->set_violated_at(at);
    set.pop_back();
    c.set_violated_at(Constraint::NOT_LISTED);
}

unsigned position_in(const BaseIllegalC& c, unsigned v) {
    unsigned p = 0;
    while (c.vars[p] != v)
        ++p;
    return p;
}

// Visits the variables of a node in the order the tables were filled with them.
template <class F> void each_variable(const Constraint& c, Kind kind, F&& f) {
    switch (kind) {
    case Kind::Binary: {
        const auto& b = static_cast<const BinaryC&>(c);
        f(b.var1);
        f(b.var2);
        return;
    }
    case Kind::Tuple: {
        const auto& t = static_cast<const BaseIllegalC&>(c);
        for (unsigned p = 0; p < t.arity; ++p)
            f(t.vars[p]);
        return;
    }
    case Kind::Cardinality: {
        const auto& m = static_cast<const AtMostC&>(c);
        for (unsigned i = 0; i < m.num_vars; ++i)
            f(m.vars[i]);
        return;
    }
    case Kind::Measured: {
        const auto& m = static_cast<const MeasuredC&>(c);
        for (unsigned i = 0; i < m.num_vars; ++i)
            f(m.vars[i]);
        return;
    }
    }
}

// The value through which a binary or illegal node watches variable v.
unsigned watched_value(const Constraint& c, Kind kind, unsigned v) {
    if (kind == Kind::Binary) {
        const auto& b = static_cast<const BinaryC&>(c);
        return v == b.var1 ? b.val1 : b.val2;
    }
    const auto& t = static_cast<const BaseIllegalC&>(c);
    return t.vals[position_in(t, v)];
}

} // namespace

template <class F> void LiveState::each_label(const Constraint& c, F&& f) const {
    switch (kind_of(c)) {
    case Kind::Binary: {
        const auto& b = static_cast<const BinaryC&>(c);
        f(label_base_[b.var1] + b.val1, b.on1());
        f(label_base_[b.var2] + b.val2, b.on2());
        return;
    }
    case Kind::Tuple: {
        const auto& t = static_cast<const BaseIllegalC&>(c);
        for (unsigned p = 0; p < t.arity; ++p)
            f(label_base_[t.vars[p]] + t.vals[p], static_cast<unsigned>(t.label_on[p]));
        return;
    }
    case Kind::Cardinality: {
        // Values beyond a variable's domain name no label.
        const auto& m = static_cast<const AtMostC&>(c);
        for (unsigned i = 0; i < m.num_vars; ++i) {
            const unsigned u = m.vars[i];
            for (unsigned j = 0; j < m.num_vals; ++j)
                if (m.vals[j] < domain(u))
                    f(label_base_[u] + m.vals[j], static_cast<unsigned>(m.var_on[u]));
        }
        return;
    }
    case Kind::Measured: // its inputs are given at the variable's turn, not kept here
        return;
    }
}

// The watch lists are laid out by walking the list as the tables were filled, so each
// (node, variable) pair knows its position in the variable's table without a search.
void LiveState::build(VORIX& net) {
    const unsigned n = net.num_variables;
    net.node_states.reset(net.num_constraints);
    label_base_.assign(n + 1, 0);
    for (unsigned v = 0; v < n; ++v)
        label_base_[v + 1] = label_base_[v] + net.variables[v]->domain_size;
    const unsigned labels = label_base_[n];
    input_.assign(labels, 0);
    watch_start_.assign(labels + 1, 0);
    card_start_.assign(n + 1, 0);
    measured_start_.assign(n + 1, 0);

    auto& list = net.constraints;
    unsigned ordinal = 0;
    Islist_iter<Constraint> count(list);
    while (Constraint* c = count()) {
        c->attach(net.node_states, ordinal++);
        const Kind kind = kind_of(*c);
        each_variable(*c, kind, [&](unsigned v) {
            if (kind == Kind::Cardinality)
                ++card_start_[v + 1];
            else if (kind == Kind::Measured)
                ++measured_start_[v + 1];
            else
                ++watch_start_[label_base_[v] + watched_value(*c, kind, v) + 1];
        });
    }
    for (unsigned l = 0; l < labels; ++l)
        watch_start_[l + 1] += watch_start_[l];
    for (unsigned v = 0; v < n; ++v) {
        card_start_[v + 1] += card_start_[v];
        measured_start_[v + 1] += measured_start_[v];
    }
    watch_.reset(new Watch[watch_start_[labels]]); // every entry is written below
    advise_huge_pages(watch_.get(), watch_start_[labels] * sizeof(Watch));
    card_.resize(card_start_[n]);
    measured_.resize(measured_start_[n]);

    std::vector<unsigned> table_fill(n, 0);
    std::vector<unsigned> watch_fill(watch_start_.begin(), watch_start_.end() - 1);
    std::vector<unsigned> card_fill(card_start_.begin(), card_start_.end() - 1);
    std::vector<unsigned> measured_fill(measured_start_.begin(), measured_start_.end() - 1);
    Islist_iter<Constraint> place(list);
    while (Constraint* c = place()) {
        const Kind kind = kind_of(*c);
        each_variable(*c, kind, [&](unsigned v) {
            const unsigned position = table_fill[v]++;
            if (kind == Kind::Cardinality) {
                card_[card_fill[v]++] = position;
                return;
            }
            if (kind == Kind::Measured) {
                measured_[measured_fill[v]++] = position;
                return;
            }
            const unsigned at = watch_fill[label_base_[v] + watched_value(*c, kind, v)]++;
            watch_[at] = {position << 1 | (kind == Kind::Tuple ? TUPLE_BIT : 0), 0, 0};
            if (kind == Kind::Binary) {
                // The label the node sends to when v's label flips, as binary_flip chooses it
                const auto& b = static_cast<const BinaryC&>(*c);
                const unsigned second = v == b.var1 ? 0 : 1;
                const unsigned other =
                    second ? label_base_[b.var1] + b.val1 : label_base_[b.var2] + b.val2;
                watch_[at].ordinal = c->ordinal;
                watch_[at].other = other << 1 | second;
            }
        });
    }
    reset(net);
}

void LiveState::reset(const VORIX& net) {
    std::fill(input_.begin(), input_.end(), 0u);
    violated_.clear();
    violated_evolved_.clear();
    moved_.clear();
    remember_all_ = true;
    moved_overflow_ = false;
    auto add_node = [this](Constraint& c, std::vector<Constraint*>& set) {
        const unsigned state = c.state();
        const int weight = c.weight();
        each_label(
            c, [&](unsigned label, unsigned own) { input_[label] += amount(state, own, weight); });
        c.set_violated_at(Constraint::NOT_LISTED);
        if (state >= 2) insert(set, c);
    };
    Islist_iter<Constraint> main_list(const_cast<Islist<Constraint>&>(net.constraints));
    while (Constraint* c = main_list())
        add_node(*c, violated_);
    Islist_iter<Constraint> evolved(const_cast<Islist<Constraint>&>(net.evolved));
    while (Constraint* c = evolved())
        add_node(*c, violated_evolved_);

    // Room enough that cycles do not allocate: the violated set rarely grows past twice its
    // size at a random start; past MOVED_ROOM moved nodes the next cycle walks the whole list.
    const std::size_t nodes = net.num_constraints;
    violated_.reserve(std::min(nodes, std::max<std::size_t>(2 * violated_.size(), 1024)));
    moved_.reserve(std::min<std::size_t>(nodes, MOVED_ROOM));
}

void LiveState::clear() {
    label_base_ = {};
    input_ = {};
    watch_start_ = {};
    watch_.reset();
    card_start_ = {};
    card_ = {};
    measured_start_ = {};
    measured_ = {};
    violated_ = {};
    violated_evolved_ = {};
    moved_ = {};
    remember_all_ = true;
    moved_overflow_ = false;
}

// Keeps the violated sets and, for the list's nodes, the nodes whose prev_state the next cycle
// must bring up to date (a node is listed when it first leaves its state of the cycle's start).
inline void LiveState::state_moved(Constraint& c, unsigned ordinal, unsigned old_state,
                                   unsigned state, unsigned prev_state, bool evolved) {
    const bool was = old_state >= 2, now = state >= 2;
    std::vector<Constraint*>& set = evolved ? violated_evolved_ : violated_;
    if (was != now) {
        if (now)
            insert(set, c);
        else
            erase(set, c);
    }
    if (!evolved && old_state == prev_state && state != old_state) {
        if (moved_.size() < moved_.capacity())
            moved_.push_back(ordinal);
        else
            moved_overflow_ = true;
    }
}

// The cost of a flip: the watchers of two labels, the cardinality and evolved nodes of v.
void LiveState::flip(VORIX& net, unsigned v, unsigned from, unsigned to) {
    const LabelTable VarAr = net.variables;
    Constraint* const* table = net.con_table[v];
    const unsigned base = label_base_[v];
    NodeStates::Entry* entries = net.node_states.entries;
    for (unsigned on = 0; on <= 1; ++on) {
        const unsigned label = base + (on ? to : from);
        const unsigned end = watch_start_[label + 1];
        for (unsigned i = watch_start_[label]; i < end; ++i) {
            // The entries lie anywhere in memory: ask for one a few watchers ahead.
            if (i + PREFETCH_AHEAD < end)
                __builtin_prefetch(entries + watch_[i + PREFETCH_AHEAD].ordinal, 1);
            const Watch& watch = watch_[i];
            const unsigned entry = watch.position;
            Constraint* c = table[entry >> 1];
            if (entry & TUPLE_BIT)
                tuple_flip(VarAr, static_cast<BaseIllegalC&>(*c), v, false);
            else
                binary_flip(c, entries, watch, on);
        }
    }
    for (unsigned i = card_start_[v], end = card_start_[v + 1]; i < end; ++i)
        cardinality_flip(VarAr, static_cast<AtMostC&>(*table[card_[i]]), v);
    for (unsigned i = measured_start_[v], end = measured_start_[v + 1]; i < end; ++i) {
        Constraint& c = *table[measured_[i]];
        const unsigned old_state = c.state();
        c.update_state(VarAr, v);
        state_moved(c, c.ordinal, old_state, c.state(), c.prev_state(), false);
    }
    for (int j = net.con_base[v], end = net.con_count[v]; j < end; ++j)
        tuple_flip(VarAr, static_cast<BaseIllegalC&>(*table[j]), v, true);
}

// A binary node sends its weight to one label exactly when the other label is on. What the
// flip needs of the node is in its watch entry, so only its state entry is read, and the node
// itself only when it enters or leaves the violated set.
void LiveState::binary_flip(Constraint* c, NodeStates::Entry* entries, const Watch& watch,
                            unsigned on) {
    NodeStates::Entry& e = entries[watch.ordinal];
    const unsigned old_state = e.state;
    const unsigned weight = static_cast<unsigned>(~e.not_weight);
    const unsigned prev_state = e.prev_state;
    unsigned flags = e.on;
    const unsigned change = on ? weight : 0u - weight;
    if (watch.other & 1u)
        flags = (flags & 1u) | on << 1;
    else
        flags = (flags & 2u) | on;
    input_[watch.other >> 1] += change;
    const unsigned state = (flags & 1u) + (flags >> 1);
    e.on = static_cast<unsigned char>(flags);
    e.state = state;
    state_moved(*c, watch.ordinal, old_state, state, prev_state, false);
}

// When the state stays, only the label of v sends something else; otherwise every label may.
void LiveState::tuple_flip(LabelTable VarAr, BaseIllegalC& c, unsigned v, bool evolved) {
    const unsigned p = position_in(c, v);
    const unsigned old_on = static_cast<unsigned>(c.label_on[p]);
    const unsigned old_state = c.state();
    c.BaseIllegalC::update_state(VarAr, v);
    const unsigned new_on = static_cast<unsigned>(c.label_on[p]);
    if (new_on == old_on) return;
    const int w = c.weight();
    const unsigned state = c.state();
    if (state == old_state) {
        add(v, c.vals[p], amount(state, new_on, w) - amount(old_state, old_on, w));
    } else {
        for (unsigned q = 0; q < c.arity; ++q) {
            const unsigned own = static_cast<unsigned>(c.label_on[q]);
            const unsigned before = amount(old_state, q == p ? old_on : own, w);
            const unsigned now = amount(state, own, w);
            if (now != before) add(c.vars[q], c.vals[q], now - before);
        }
    }
    state_moved(c, c.ordinal, old_state, state, c.prev_state(), evolved);
}

void LiveState::cardinality_flip(LabelTable VarAr, AtMostC& c, unsigned v) {
    const unsigned old_flag = static_cast<unsigned>(c.var_on[v]);
    const unsigned old_state = c.state();
    c.AtMostC::update_state(VarAr, v);
    const unsigned new_flag = static_cast<unsigned>(c.var_on[v]);
    if (new_flag == old_flag) return;
    const int w = c.weight();
    const unsigned state = c.state();
    auto add_counted = [&](unsigned u, unsigned change) {
        for (unsigned j = 0; j < c.num_vals; ++j)
            if (c.vals[j] < domain(u)) add(u, c.vals[j], change);
    };
    if (state == old_state) {
        const unsigned change = amount(state, new_flag, w) - amount(old_state, old_flag, w);
        if (change) add_counted(v, change);
    } else {
        for (unsigned i = 0; i < c.num_vars; ++i) {
            const unsigned u = c.vars[i];
            const unsigned own = static_cast<unsigned>(c.var_on[u]);
            const unsigned before = amount(old_state, u == v ? old_flag : own, w);
            const unsigned now = amount(state, own, w);
            if (now != before) add_counted(u, now - before);
        }
    }
    state_moved(c, c.ordinal, old_state, state, c.prev_state(), false);
}

void LiveState::add_measured_inputs(VORIX& net, unsigned v) {
    Constraint* const* table = net.con_table[v];
    for (unsigned i = measured_start_[v], end = measured_start_[v + 1]; i < end; ++i)
        table[measured_[i]]->update_var_input(net.variables, v);
}

void LiveState::measured_moved(Constraint& c, unsigned old_state) {
    state_moved(c, c.ordinal, old_state, c.state(), c.prev_state(), false);
}

// Every label the node sends to loses d = state - own, the weight's share of weight x d.
void LiveState::lower_weight(const Constraint& c) {
    const unsigned state = c.state();
    each_label(c, [&](unsigned label, unsigned own) {
        const int d = static_cast<int>(state - own);
        if (d > 0) input_[label] -= static_cast<unsigned>(d);
    });
}

void LiveState::add_evolved(EvIllegalC& e) {
    const unsigned state = e.state();
    const int weight = e.weight();
    each_label(e,
               [&](unsigned label, unsigned own) { input_[label] += amount(state, own, weight); });
    e.set_violated_at(Constraint::NOT_LISTED);
    if (state >= 2) insert(violated_evolved_, e);
}

void LiveState::start_cycle(const VORIX& net) {
    if (remember_all_ || moved_overflow_) {
        Islist_iter<Constraint> it(const_cast<Islist<Constraint>&>(net.constraints));
        while (Constraint* c = it())
            NodeStates::keep(c->prev_state(), c->state());
        remember_all_ = false;
        moved_overflow_ = false;
    } else {
        NodeStates::Entry* entries = net.node_states.entries;
        for (unsigned ordinal : moved_)
            entries[ordinal].prev_state = entries[ordinal].state;
    }
    moved_.clear();
}

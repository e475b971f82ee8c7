#include "constraints/illegal.h"

#include <cstdarg>
#include <iostream>
#include <new>

#include "constraints/text_builder.h"
#include "constraints/wrap.h"
#include "engine/variable.h"

// Base of both illegal kinds

BaseIllegalC::BaseIllegalC(unsigned arity)
    : vars(new unsigned[arity > 0 ? arity : 1]()), vals(new unsigned[arity > 0 ? arity : 1]()),
      arity(arity), label_on(new signed char[arity > 0 ? arity : 1]()) {}

void BaseIllegalC::release_arrays() {
    delete[] vars;
    delete[] vals;
    delete[] label_on;
    vars = vals = nullptr;
    label_on = nullptr;
}

// Compound labels are short: a linear search is the cheapest lookup.
unsigned BaseIllegalC::position_of(unsigned var) const {
    unsigned p = 0;
    while (p < arity && vars[p] != var)
        p++;
    return p;
}

// Unsigned on purpose: for arity 1, count - (arity - 2) wraps to count + 1.
void BaseIllegalC::set_state_from_count() {
    NodeStates::keep(state(), count >= arity - 1 ? count - (arity - 2) : 0);
}

void BaseIllegalC::init_state(LabelTable VarAr) {
    set_weight(-1);
    count = 0;
    for (unsigned i = 0; i < arity; i++) {
        int flag = VarAr[vars[i]]->on(vals[i]);
        count += static_cast<unsigned>(flag);
        label_on[i] = static_cast<signed char>(flag);
    }
    set_state_from_count();
    NodeStates::keep(firings(), state() > 1 ? 1u : 0u);
}

void BaseIllegalC::update_state(LabelTable VarAr, unsigned var) {
    unsigned p = position_of(var);
    if (p == arity) return;
    int flag = VarAr[var]->on(vals[p]);
    count = count - static_cast<unsigned>(label_on[p]) + static_cast<unsigned>(flag);
    label_on[p] = static_cast<signed char>(flag);
    set_state_from_count();
}

// The one label of var is pushed down when all the other labels of the tuple are on.
void BaseIllegalC::update_var_input(LabelTable VarAr, unsigned var) {
    unsigned p = position_of(var);
    if (p == arity) return;
    int d = static_cast<int>(state() - static_cast<unsigned>(label_on[p]));
    if (d > 0)
        VarAr[var]->update_input(vals[p], wrapped_product(static_cast<unsigned>(d), weight()));
}

int BaseIllegalC::error(int code, int, int unread, ...) {
    if (code < 0 || code > 3) return 1;
    std::va_list args;
    va_start(args, unread);
    int var = code <= 1 ? va_arg(args, int) : 0;
    va_end(args);
    std::cerr << "\n: Illegal constraint: " << (code <= 1 ? "error...\n" : "warning...\n");
    switch (code) {
    case 0:
        std::cerr << "Variable " << var << " not found in constraint:\n";
        break;
    case 1:
        std::cerr << "Undeclared variable " << var << " in constraint:\n";
        break;
    case 2:
        std::cerr << "Zero order constraint\n";
        return 0;
    case 3:
        std::cerr << "Redundant illegal constraint - constraint can never be violated:\n";
        break;
    }
    write_constraint(std::cerr);
    return code <= 1 ? 1 : 0;
}

unsigned BaseIllegalC::get_first_var() {
    var_pos = 0;
    return vars[0];
}

unsigned BaseIllegalC::get_next_var() {
    if (var_pos + 1 >= arity) return END_MARK;
    return vars[++var_pos];
}

unsigned BaseIllegalC::get_first_val(unsigned var) {
    unsigned p = position_of(var);
    return p < arity ? vals[p] : END_MARK;
}

unsigned BaseIllegalC::get_next_val(unsigned) {
    return END_MARK;
}

unsigned BaseIllegalC::get_violated_labels(LabelTable VarAr, stack<unsigned>& labels) {
    unsigned pushed = 0;
    for (unsigned i = 0; i < arity; i++) {
        if (VarAr[vars[i]]->on(vals[i])) {
            labels.push(vars[i]);
            labels.push(vals[i]);
            pushed++;
        }
    }
    return pushed;
}

std::istream& BaseIllegalC::read_constraint(std::istream& in) {
    for (unsigned i = 0; i < arity && in >> vars[i] >> vals[i]; i++) {
    }
    return in;
}

std::ostream& BaseIllegalC::write_constraint(std::ostream& out) const {
    out << "illegal: (";
    for (unsigned i = 0; i < arity; i++)
        out << '<' << vars[i] << ',' << vals[i] << '>';
    return out << ")\n";
}

// Illegal compound labels read from a file

IllegalC::IllegalC(unsigned arity) : BaseIllegalC(arity) {}

IllegalC::~IllegalC() {
    release_arrays();
}

void IllegalC::explain_violation(char* text, std::size_t capacity) {
    TextBuilder out(text, capacity);
    out.append("The compound label (");
    for (unsigned i = 0; i < arity; i++)
        out.append("<%d,%d>", static_cast<int>(vars[i]), static_cast<int>(vals[i]));
    out.append(") is illegal");
}

// Evolved illegal compound labels and their pool

namespace {

constexpr std::size_t kSlot = sizeof(EvIllegalC);

} // namespace

EvolvedPool::~EvolvedPool() {
    ::operator delete(new_ilg_buf);
}

unsigned char* EvolvedPool::spare_slot() const {
    return new_ilg_buf;
}

unsigned EvolvedPool::used() const {
    if (!new_ilg_buf) return 0;
    return static_cast<unsigned>((reinterpret_cast<unsigned char*>(new_ilg_p) - spare_slot()) /
                                 kSlot);
}

bool EvolvedPool::full() const {
    return used() >= POOL_SIZE;
}

// One pointer step per node; a full pool refuses rather than running past the block.
void* EvolvedPool::allocate() {
    if (!new_ilg_buf) {
        new_ilg_buf = static_cast<unsigned char*>(::operator new((POOL_SIZE + 1) * kSlot));
        new_ilg_p = reinterpret_cast<EvIllegalC*>(spare_slot());
    }
    if (full()) throw std::bad_alloc();
    new_ilg_p = reinterpret_cast<EvIllegalC*>(reinterpret_cast<unsigned char*>(new_ilg_p) + kSlot);
    return new_ilg_p;
}

void EvolvedPool::release_all() {
    if (new_ilg_buf) new_ilg_p = reinterpret_cast<EvIllegalC*>(spare_slot());
}

// The labels come off the stack in reverse order of their pushing: value, then variable.
EvIllegalC::EvIllegalC(stack<unsigned>& labels) : BaseIllegalC(labels.size() / 2) {
    for (unsigned i = 0; i < arity; i++) {
        vals[i] = labels.pop();
        vars[i] = labels.pop();
    }
}

EvIllegalC::~EvIllegalC() {
    release_arrays();
}

// The display offers only nodes read from the file for explanation.
void EvIllegalC::explain_violation(char* text, std::size_t capacity) {
    if (capacity > 0) text[0] = '\0';
}

void* EvIllegalC::operator new(std::size_t size, EvolvedPool& pool) {
    if (size != kSlot) throw std::bad_alloc();
    return pool.allocate();
}

// A constructor that throws leaves its slot taken until the pool is emptied.
void EvIllegalC::operator delete(void*, EvolvedPool&) {}

// The storage belongs to the pool, which the network empties as a whole.
void EvIllegalC::operator delete(void*) {}

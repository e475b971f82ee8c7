#pragma once
#include "constraints/constraint.h"

// Forbids one compound label: the labels (vars[i], vals[i]) must not all be on together.
// State: count - (arity - 2) when count >= arity - 1, else 0 (2 violated, 1 tight).
class BaseIllegalC : public Constraint {
  public:
    unsigned* vars;        // variable of each label, by position
    unsigned* vals;        // value of each label, by position
    unsigned arity;        // number of labels
    unsigned count = 0;    // how many of the labels are on now
    unsigned var_pos = 0;  // variable cursor (position)
    signed char* label_on; // per position: 1 when that label is on

    ~BaseIllegalC() override = default;
    BaseIllegalC(const BaseIllegalC&) = delete;
    BaseIllegalC& operator=(const BaseIllegalC&) = delete;

    void init_state(LabelTable VarAr) override;
    void update_state(LabelTable VarAr, unsigned var) override;
    void update_var_input(LabelTable VarAr, unsigned var) override;
    int error(int code, int, int, ...) override;
    unsigned get_first_var() override;
    unsigned get_next_var() override;
    unsigned get_first_val(unsigned var) override;
    unsigned get_next_val(unsigned var) override;
    unsigned get_violated_labels(LabelTable VarAr, stack<unsigned>& labels) override;
    std::istream& read_constraint(std::istream& in) override;
    std::ostream& write_constraint(std::ostream& out) const override;
    NodeShape shape() const override { return NodeShape::Tuple; }

  protected:
    explicit BaseIllegalC(unsigned arity);
    void release_arrays();
    unsigned position_of(unsigned var) const; // first position whose variable is var; arity if none
    void set_state_from_count();              // the state rule above
};

// An illegal compound label read from a CSP file (record 9050).
class IllegalC : public BaseIllegalC {
  public:
    explicit IllegalC(unsigned arity);
    ~IllegalC() override;
    void explain_violation(char* text, std::size_t capacity) override;
    const char* isA() const override { return "Illegal"; }
};

class EvIllegalC;

// The storage of one network's evolved nodes: a bump pool of POOL_SIZE slots, emptied only as
// a whole. The block has one spare slot in front of the node slots, so that "one node before
// the first" still lies inside it. Callers check full() before each new node.
class EvolvedPool {
  public:
    static constexpr unsigned POOL_SIZE = 50000;
    unsigned char* new_ilg_buf = nullptr; // the block, allocated on first use
    EvIllegalC* new_ilg_p = nullptr;      // the node handed out last; the spare slot if empty

    EvolvedPool() = default;
    ~EvolvedPool();
    EvolvedPool(const EvolvedPool&) = delete;
    EvolvedPool& operator=(const EvolvedPool&) = delete;

    void* allocate();      // the next slot; std::bad_alloc when the pool is full
    void release_all();    // every slot free again (the nodes must be destroyed first)
    bool full() const;     // true when allocate has no room
    unsigned used() const; // slots handed out since the pool was last emptied

  private:
    unsigned char* spare_slot() const;
};

// An illegal compound label made by evolutionary learning from a violated node's labels.
// Made only in a network's pool: `new (pool) EvIllegalC(labels)`. Deleting one runs its
// destructor and leaves the slot to the pool.
class EvIllegalC : public BaseIllegalC {
  public:
    static constexpr unsigned POOL_SIZE = EvolvedPool::POOL_SIZE;

    // Pops every label off the stack (value, then variable); the stack is empty afterwards.
    explicit EvIllegalC(stack<unsigned>& labels);
    ~EvIllegalC() override;
    void explain_violation(char* text, std::size_t capacity) override; // writes ""
    const char* isA() const override { return "Evol. Illegal"; }

    static void* operator new(std::size_t size, EvolvedPool& pool);
    static void operator delete(void* p, EvolvedPool& pool);
    static void operator delete(void* p);
};

// SPDX-License-Identifier: MIT
#pragma once
#include <sys/types.h>

#include <cstddef>

// What a network's nodes change while it runs, kept apart from the nodes in arrays of their
// own, one entry per node. Once loaded, the nodes are only read, so a race worker forked from
// the loaded network makes copies of these compact arrays and never of the nodes.
//
// An entry that was never written is all zero bits, and that is a node's starting state:
// state 0, weight -1, no firings, not in the violated set. The arrays start as fresh zero
// pages, so an entry costs nothing until it really changes.
class NodeStates {
  public:
    static constexpr unsigned NOT_LISTED = 0xFFFFFFFFu;

    NodeStates() = default;
    ~NodeStates() { release(); }
    NodeStates(const NodeStates&) = delete;
    NodeStates& operator=(const NodeStates&) = delete;

    // n entries, all in the starting state. Throws std::bad_alloc.
    void reset(std::size_t n);
    // Room for at least n entries; the new ones in the starting state. Throws std::bad_alloc.
    void grow(std::size_t n);
    void release();

    // In a process forked after the arrays were made (a worker), the arrays that every run
    // writes all over are copied to pages of the process's own in one go: a copy made page by
    // page on each first write costs several times more. Throws std::bad_alloc.
    void own_pages();

    // A write that leaves a page untouched when it changes nothing.
    template <class T> static void keep(T& slot, T value) {
        if (slot != value) slot = value;
    }

    // What a cycle reads and writes of a node, together: one cache line per node it visits.
    struct Entry {
        unsigned state;      // 0 slack, 1 tight, k >= 2 violated by k - 1
        unsigned prev_state; // state at the start of the current cycle (main list only)
        int not_weight;      // ~weight: the weight -1 is held as 0
        unsigned char on;    // a binary node's flags: bit 0 first label on, bit 1 second
    };
    // Bytes a node takes in all the arrays (the loader charges them).
    static constexpr std::size_t ENTRY_BYTES = sizeof(Entry) + 2 * sizeof(unsigned);
    // Written all over by every run
    Entry* entries = nullptr;
    // Written for the few nodes that are violated
    unsigned* firings = nullptr; // cycles that ended with the node violated
    unsigned* listed = nullptr;  // position in the set of violated nodes + 1; 0 when not in it

  private:
    // An array of room entries of `bytes` each and how it was allocated.
    struct Block {
        void* memory = nullptr;
        std::size_t mapped = 0; // bytes mapped for it; 0: from calloc
    };
    Block blocks_[3];
    std::size_t room_ = 0;
    pid_t owner_ = 0; // the process that made the arrays

    void** array_of(int i);
    static std::size_t entry_bytes(int i);
    static Block allocate(std::size_t bytes, bool touch, bool huge);
    static void free_block(Block& b);
};

// SPDX-License-Identifier: MIT
#include "constraints/node_states.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Arrays from this size up get pages of their own, asked to be huge: filling them then costs
// a fault per 2 MB, not one per 4 kB.
constexpr std::size_t HUGE_PAGE = std::size_t{1} << 21;
constexpr int ARRAYS = 3;
constexpr int DENSE = 1; // the entries are written all over by every run

} // namespace

void** NodeStates::array_of(int i) {
    switch (i) {
    case 0:
        return reinterpret_cast<void**>(&entries);
    case 1:
        return reinterpret_cast<void**>(&firings);
    default:
        return reinterpret_cast<void**>(&listed);
    }
}

std::size_t NodeStates::entry_bytes(int i) {
    return i == 0 ? sizeof(Entry) : sizeof(unsigned);
}

// Zero-filled memory of `bytes`. Large blocks are mapped on a huge page boundary; with touch,
// their pages are made now (one write per huge page), so that the runs find them ready.
NodeStates::Block NodeStates::allocate(std::size_t bytes, bool touch, bool huge) {
    Block b;
    if (bytes < HUGE_PAGE) {
        b.memory = std::calloc(bytes ? bytes : 1, 1);
        if (!b.memory) throw std::bad_alloc();
        return b;
    }
    const std::size_t length = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* p = ::mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(std::uintptr_t{HUGE_PAGE} - 1);
    if (aligned > start) ::munmap(p, aligned - start);
    const std::uintptr_t end = start + length + HUGE_PAGE;
    if (end > aligned + length)
        ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    b.memory = reinterpret_cast<void*>(aligned);
    b.mapped = length;
    // A hint only: without huge pages the array works the same, page by page.
    if (huge) ::madvise(b.memory, length, MADV_HUGEPAGE);
    if (touch) {
        auto* bytes_at = static_cast<volatile unsigned char*>(b.memory);
        for (std::size_t at = 0; at < length; at += HUGE_PAGE)
            bytes_at[at] = 0;
    }
    return b;
}

void NodeStates::free_block(Block& b) {
    if (b.mapped)
        ::munmap(b.memory, b.mapped);
    else
        std::free(b.memory);
    b = Block{};
}

void NodeStates::reset(std::size_t n) {
    release();
    grow(n);
}

void NodeStates::grow(std::size_t n) {
    if (n <= room_) return;
    const std::size_t room = room_ ? std::max(n, 2 * room_) : std::max<std::size_t>(n, 16);
    Block made[ARRAYS];
    try {
        for (int i = 0; i < ARRAYS; ++i)
            made[i] = allocate(room * entry_bytes(i), i < DENSE, i < DENSE);
    } catch (const std::bad_alloc&) {
        for (Block& b : made)
            if (b.memory) free_block(b);
        throw;
    }
    for (int i = 0; i < ARRAYS; ++i) {
        if (room_) std::memcpy(made[i].memory, blocks_[i].memory, room_ * entry_bytes(i));
        if (blocks_[i].memory) free_block(blocks_[i]);
        blocks_[i] = made[i];
        *array_of(i) = made[i].memory;
    }
    room_ = room;
    owner_ = ::getpid();
}

void NodeStates::release() {
    for (int i = 0; i < ARRAYS; ++i) {
        if (blocks_[i].memory) free_block(blocks_[i]);
        *array_of(i) = nullptr;
    }
    room_ = 0;
    owner_ = 0;
}

void NodeStates::own_pages() {
    if (!room_ || owner_ == ::getpid()) return;
    for (int i = 0; i < DENSE; ++i) {
        if (!blocks_[i].mapped) continue;
        const std::size_t bytes = room_ * entry_bytes(i);
        Block copy = allocate(bytes, false, true);
        std::memcpy(copy.memory, blocks_[i].memory, bytes);
        free_block(blocks_[i]);
        blocks_[i] = copy;
        *array_of(i) = copy.memory;
    }
    owner_ = ::getpid();
}

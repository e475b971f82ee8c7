// SPDX-License-Identifier: MIT
#include "engine/node_arena.h"

#include <new>

#include <sys/mman.h>

void NodeArena::new_block(std::size_t size) {
    std::size_t block = next_block_;
    while (block < size)
        block *= 2;
    const std::size_t align = block >= HUGE_PAGE ? HUGE_PAGE : ALIGN;
    block = (block + align - 1) / align * align;
    void* p = std::aligned_alloc(align, block);
    if (!p) throw std::bad_alloc();
    // A hint only: without huge pages the block works the same, page by page.
    if (align == HUGE_PAGE) ::madvise(p, block, MADV_HUGEPAGE);
    blocks_.emplace_back(static_cast<unsigned char*>(p));
    next_ = blocks_.back().get();
    left_ = block;
    if (next_block_ < HUGE_PAGE) next_block_ *= 2;
}

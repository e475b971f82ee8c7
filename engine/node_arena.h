#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

// Storage for the constraint nodes read from a file. They are made one by one while the file
// is read and released all together, so they are cut from large blocks: a binary node takes its
// 64 bytes instead of the 80 a separate allocation costs, which on a problem of a million nodes
// is what the network's own bookkeeping needs. The blocks are aligned to a huge page and asked
// to be backed by huge pages, so that building a million nodes is not a hundred thousand page
// faults.
class NodeArena {
  public:
    // Room for an object of size bytes, aligned to ALIGN (every node kind needs no more).
    void* allocate(std::size_t size) {
        size = (size + ALIGN - 1) & ~(ALIGN - 1);
        if (size > left_) new_block(size);
        void* p = next_;
        next_ += size;
        left_ -= size;
        return p;
    }

    // Every block released; the objects in them must have been destroyed.
    void release() {
        blocks_.clear();
        next_ = nullptr;
        left_ = 0;
        next_block_ = FIRST_BLOCK;
    }

    static constexpr std::size_t ALIGN = alignof(void*);

  private:
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    // Small problems take small blocks; each block doubles up to a huge page's size.
    static constexpr std::size_t FIRST_BLOCK = 1 << 16;
    static constexpr std::size_t HUGE_PAGE = 1 << 21;
    std::vector<std::unique_ptr<unsigned char[], Free>> blocks_; // the blocks handed out so far
    unsigned char* next_ = nullptr;        // the first free byte of the newest block
    std::size_t left_ = 0;                 // free bytes after next_
    std::size_t next_block_ = FIRST_BLOCK; // the size of the next block

    void new_block(std::size_t size);
};

#pragma once
#include <cstddef>
#include <memory>
#include <vector>

// Storage for the constraint nodes read from a file. They are made one by one while the file
// is read and released all together, so they are cut from large blocks: a binary node takes its
// 72 bytes instead of the 80 a separate allocation costs, which on a problem of a million nodes
// is what the network's own bookkeeping needs.
class NodeArena {
  public:
    // Room for an object of size bytes, aligned to ALIGN (every node kind needs no more).
    void* allocate(std::size_t size) {
        size = (size + ALIGN - 1) & ~(ALIGN - 1);
        if (size > left_) {
            const std::size_t block = size > BLOCK ? size : BLOCK;
            blocks_.emplace_back(new unsigned char[block]);
            next_ = blocks_.back().get();
            left_ = block;
        }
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
    }

    static constexpr std::size_t ALIGN = alignof(void*);

  private:
    static constexpr std::size_t BLOCK = 1 << 18;
    std::vector<std::unique_ptr<unsigned char[]>> blocks_; // the blocks handed out so far
    unsigned char* next_ = nullptr; // the first free byte of the newest block
    std::size_t left_ = 0;          // free bytes after next_
};

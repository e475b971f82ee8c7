#pragma once
#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

// Asks that the whole 2 MiB pages inside a large buffer be backed by huge pages, so that filling
// it is a few dozen page faults instead of thousands. A hint only: without huge pages the buffer
// works the same, page by page. Small buffers are left alone.
inline void advise_huge_pages(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t(1) << 21;
    if (bytes < 2 * HUGE_PAGE) return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (at + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t last = (at + bytes) & ~(HUGE_PAGE - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

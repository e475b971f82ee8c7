/*
 * Refills a read buffer from source_ chunk by chunk, keeping totals for finished chunks so that
 * line() scans only the current one.
 */
#include "engine/line_counter.h"

#include <algorithm>

unsigned long LineCountingBuf::line() const {
    return 1 + lines_before_ + static_cast<unsigned long>(std::count(eback(), gptr(), '\n'));
}

LineCountingBuf::int_type LineCountingBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    lines_before_ += static_cast<unsigned long>(std::count(eback(), egptr(), '\n'));
    consumed_before_ += static_cast<unsigned long>(egptr() - eback());
    const std::streamsize got = source_->sgetn(chunk_, CHUNK);
    if (got <= 0) {
        // Empties the get area, since this chunk's newlines are already in lines_before_ and
        // line() would count them twice.
        setg(chunk_, chunk_, chunk_);
        return traits_type::eof();
    }
    setg(chunk_, chunk_, chunk_ + got);
    return traits_type::to_int_type(*gptr());
}

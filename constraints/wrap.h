#pragma once

// Weights fall without limit in long runs, so the inputs a node sends are computed in 32-bit
// two's complement: the product wraps instead of overflowing.
inline int wrapped_product(unsigned count, int weight) {
    return static_cast<int>(count * static_cast<unsigned>(weight));
}

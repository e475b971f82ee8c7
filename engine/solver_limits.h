// SPDX-License-Identifier: MIT
// The largest problems the network's loader takes. The loader refuses larger ones, and the
// generators and converters check what they would write against the same figures, so that
// nothing they write is refused later.
#pragma once

#include <string>

namespace solver_limits {

constexpr unsigned MAX_VARIABLES = 1u << 24; // the memory estimate decides below
constexpr unsigned MAX_DOMAIN_SIZE = 65536;  // values of one variable

// Empty when the loader takes `variables` variables whose largest domain has `largest_domain`
// values; else what is over which limit.
inline std::string refusal(unsigned long long variables, unsigned long long largest_domain) {
    if (variables > MAX_VARIABLES)
        return std::to_string(variables) + " variables; the solver takes at most " +
               std::to_string(MAX_VARIABLES);
    if (largest_domain > MAX_DOMAIN_SIZE)
        return "a domain of " + std::to_string(largest_domain) +
               " values; the solver takes at most " + std::to_string(MAX_DOMAIN_SIZE);
    return std::string();
}

} // namespace solver_limits

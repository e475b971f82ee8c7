#include "engine/variable.h"

#include <iomanip>
#include <istream>
#include <ostream>

Variable::~Variable() {
    delete[] input;
    delete[] firings;
}

void Variable::init_state(Rand48& random) {
    value = random.below(domain_size);
    clear_input();
    for (unsigned i = 0; i < domain_size; ++i)
        firings[i] = 0;
}

// Runs for every variable in every cycle: two scans of the inputs, no allocation.
unsigned Variable::activate(int sideways, Rand48& random) {
    old_value = value;
    const unsigned d = domain_size;
    const int* in = input;

    // The best input, then how many labels have it: two branch-free passes the compiler
    // turns into vector code, with the same result as one pass that restarts the ties.
    int best = in[0];
    for (unsigned i = 1; i < d; ++i)
        best = in[i] > best ? in[i] : best;
    unsigned ties = 0;
    for (unsigned i = 0; i < d; ++i)
        ties += in[i] == best ? 1u : 0u;
    unsigned result = best < 0 ? 1u : 0u;

    if (in[value] == best && !sideways) {
        ++firings[value];
        return result;
    }

    // The r-th tied label, counted from 0 in ascending order.
    unsigned r = random.below(ties);
    for (unsigned i = 0; i < d; ++i) {
        if (in[i] == best && r-- == 0) {
            value = i;
            break;
        }
    }
    ++firings[value];
    if (value != old_value) result += 2;
    return result;
}

void Variable::allocate_labels(unsigned d) {
    delete[] input;
    delete[] firings;
    input = nullptr;
    firings = nullptr;
    domain_size = d;
    input = new int[d]();
    firings = new unsigned[d]();
}

void Variable::clear_input() {
    for (unsigned i = 0; i < domain_size; ++i)
        input[i] = 0;
}

// A domain size above MAX_DOMAIN_SIZE sets failbit before anything is allocated, so a
// hostile size never reaches the allocator; domain_size keeps the number read so the
// loader can say why. A size of 0 reads as an empty record, which the loader refuses.
std::istream& operator>>(std::istream& in, Variable& v) {
    unsigned d = 0;
    if (!(in >> d)) return in;
    v.domain_size = d;
    if (d > Variable::MAX_DOMAIN_SIZE) {
        in.setstate(std::ios::failbit);
        return in;
    }
    v.allocate_labels(d);
    int ignored;
    for (unsigned i = 0; i < d && in >> ignored; ++i) {
    }
    return in;
}

std::ostream& operator<<(std::ostream& out, const Variable& v) {
    out << " Domain Size:" << std::setw(3) << v.domain_size << " Value:" << std::setw(3) << v.value
        << " Input: ";
    for (unsigned i = 0; i < v.domain_size; ++i)
        out << std::setw(3) << v.input[i] << ' ';
    return out << '\n';
}

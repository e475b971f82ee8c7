#include "engine/variable.h"

#include <iomanip>
#include <istream>
#include <ostream>

Variable::~Variable() {
    delete[] input;
    delete[] firings;
}

void Variable::init_state(Rand48& random) {
    value = static_cast<unsigned>(random.next() % static_cast<long>(domain_size));
    clear_input();
    for (unsigned i = 0; i < domain_size; ++i) firings[i] = 0;
}

// Runs for every variable in every cycle: two scans of the inputs, no allocation.
unsigned Variable::activate(int sideways, Rand48& random) {
    old_value = value;
    const unsigned d = domain_size;
    const int* in = input;

    int best = in[0];
    unsigned ties = 1;
    for (unsigned i = 1; i < d; ++i) {
        if (in[i] == best)
            ++ties;
        else if (in[i] > best) {
            best = in[i];
            ties = 1;
        }
    }
    unsigned result = best < 0 ? 1u : 0u;

    if (in[value] == best && !sideways) {
        ++firings[value];
        return result;
    }

    // The r-th tied label, counted from 0 in ascending order.
    long r = random.next() % static_cast<long>(ties);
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

void Variable::clear_input() {
    for (unsigned i = 0; i < domain_size; ++i) input[i] = 0;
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
    delete[] v.input;
    delete[] v.firings;
    v.input = new int[d]();
    v.firings = new unsigned[d]();
    int ignored;
    for (unsigned i = 0; i < d && in >> ignored; ++i) {
    }
    return in;
}

std::ostream& operator<<(std::ostream& out, const Variable& v) {
    out << " Domain Size:" << std::setw(3) << v.domain_size << " Value:" << std::setw(3)
        << v.value << " Input: ";
    for (unsigned i = 0; i < v.domain_size; ++i) out << std::setw(3) << v.input[i] << ' ';
    return out << '\n';
}

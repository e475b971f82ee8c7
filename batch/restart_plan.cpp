/*
 * Runs a problem again with new seeds until an attempt solves it or something else ends the chain.
 * parse_restart turns the option text into a plan, cycles_of gives each attempt its cycles by that
 * plan, and SeedSequence gives its seed. run_chain hands both to run_once and keeps the sums over
 * the attempts.
 */
#include "batch/restart_plan.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

unsigned long luby(unsigned long index) {
    // In a block of 2^k - 1 terms the last is 2^(k-1); inside, the sequence repeats itself.
    for (;;) {
        unsigned long size = 1; // 2^k - 1 for the smallest k with index <= 2^k - 1
        // Index 5 has size 7 and becomes 5 - 3 = 2, then size 3 makes it 1, so the term is 1.
        // Index 0 would loop without end, hence the attempt + 1 in cycles_of.
        while (size < index)
            size = 2 * size + 1;
        if (index == size) return (size + 1) / 2;
        index -= size / 2; // the second copy of the block before
    }
}

unsigned long RestartPlan::cycles_of(unsigned long attempt) const {
    if (kind == Kind::Fixed) return cycles;
    const unsigned long factor = luby(attempt + 1);
    // Dividing first finds a product past 32 bits without overflow. cycles must not be 0 here;
    // parse_restart refuses it.
    if (factor > 0xFFFFFFFFul / cycles) return 0xFFFFFFFFul; // past any cycle limit
    return factor * cycles;
}

bool parse_restart(const std::string& text, bool luby_form, RestartPlan& plan) {
    std::string number = text;
    if (luby_form) {
        if (text.compare(0, 5, "luby:") != 0) return false;
        number = text.substr(5);
    }
    // strtoull would also take leading blanks and a sign, so the first character must be a digit.
    if (number.empty() || number[0] < '0' || number[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(number.c_str(), &end, 10);
    if (errno || *end || n == 0 || n > 0xFFFFFFFFull) return false;
    plan.kind = luby_form ? RestartPlan::Kind::Luby : RestartPlan::Kind::Fixed;
    plan.cycles = static_cast<unsigned long>(n);
    return true;
}

long SeedSequence::at(unsigned long attempt) const {
    const unsigned long seed = static_cast<unsigned long>(first) + attempt * step;
    return static_cast<long>(seed);
}

RunRecord run_chain(VORIX& network, Model model, const SeedSequence& seeds,
                    unsigned long max_cycles, const RestartPlan& plan,
                    const volatile std::sig_atomic_t* stop, Deadline* deadline) {
    if (!plan.on()) return run_once(network, model, seeds.first, max_cycles, stop, deadline);
    unsigned long total = 0;
    double seconds = 0;
    RunRecord r;
    for (unsigned long attempt = 0;; ++attempt) {
        const unsigned long left = max_cycles - total;
        // The last attempt gets only what is left of the limit for the whole chain.
        const unsigned long budget = std::min(plan.cycles_of(attempt), left);
        r = run_once(network, model, seeds.at(attempt), budget, stop, deadline);
        total += r.cycles;
        seconds += r.seconds;
        r.restarts = attempt;
        if (r.solved || r.limit_hit || r.interrupted || r.time_limited || total >= max_cycles)
            break;
    }
    r.total_cycles = total;
    r.seconds = seconds;
    return r;
}

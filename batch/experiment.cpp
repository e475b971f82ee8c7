/*
 * Drives a network cycle by cycle and turns its state into a RunRecord. run_once seeds the
 * generator and sets the model before initiate, then hands over to run_cycles; run_on skips that
 * reset and continues from the present state. Both share the one loop, whose bound is an absolute
 * value of the network's own cycle count, so run_on has to convert its allowance first and take
 * the earlier counts off afterwards.
 */
#include "batch/experiment.h"

#include <chrono>
#include <climits>
#include <cstdlib>

#include "engine/variable.h"
#include "engine/vorix.h"

const Model ALL_MODELS[3] = {Model::Stable, Model::Sideways, Model::Evolutionary};

const char* model_name(Model model) {
    static const char* const names[] = {"stable", "sideways", "evolutionary"};
    return names[static_cast<int>(model)];
}

bool model_named(const char* name, Model& model) {
    for (Model m : ALL_MODELS)
        if (std::string(name) == model_name(m)) {
            model = m;
            return true;
        }
    return false;
}

namespace {

// The cycles of a run until a solution, the network's cycle count reaching max_cycles, the
// evolved-node limits, a stop or the deadline.
RunRecord run_cycles(VORIX& network, RunRecord r, unsigned long max_cycles,
                     const volatile std::sig_atomic_t* stop, Deadline* deadline) {
    const auto start = std::chrono::steady_clock::now();
    while (network.cycles < max_cycles) {
        // Asked before the cycle, so a stop or deadline already due makes no cycle and solved
        // stays 0.
        if (stop && *stop) {
            r.interrupted = 1;
            break;
        }
        if (deadline && deadline->passed()) {
            r.time_limited = 1;
            break;
        }
        r.solved = network.iteration();
        if (r.solved || network.memory_exceeded) break;
    }
    // Taken before the energy and violation calls below, so their cost stays out of the seconds.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    r.limit_hit = network.memory_exceeded;
    r.cycles = network.cycles;
    r.flips = network.flips;
    r.local_minima = network.local_minima;
    r.energy = network.network_energy();
    r.violated = network.network_violated();
    r.seconds = took.count();
    return r;
}

} // namespace

RunRecord run_once(VORIX& network, Model model, long seed, unsigned long max_cycles,
                   const volatile std::sig_atomic_t* stop, Deadline* deadline) {
    RunRecord r;
    r.model = model;
    r.seed = seed;
    network.random.seed(seed);
    network.model = model;
    network.initiate();
    return run_cycles(network, r, max_cycles, stop, deadline);
}

RunRecord run_on(VORIX& network, unsigned long max_cycles, const volatile std::sig_atomic_t* stop,
                 Deadline* deadline) {
    RunRecord r;
    r.model = network.model;
    const unsigned cycles = network.cycles, flips = network.flips,
                   local_minima = network.local_minima;
    // Added in the wider type, then capped: 4000000000 cycles done plus 1000000000 more gives
    // 5000000000, which the unsigned cycle count could never reach, so the bound becomes UINT_MAX.
    const unsigned long long end = static_cast<unsigned long long>(cycles) + max_cycles;
    r = run_cycles(network, r, end < UINT_MAX ? static_cast<unsigned long>(end) : UINT_MAX, stop,
                   deadline);
    r.cycles -= cycles;
    r.flips -= flips;
    r.local_minima -= local_minima;
    return r;
}

#pragma once
#include <csignal>
#include <string>
#include <vector>

#include "engine/labels_text.h"
#include "engine/model.h"
#include "batch/deadline.h"

class VORIX;

// One run of the network on a loaded problem, and what the experiment tools keep of it.

// The learning models, in the order --model all runs them, and their names on the command
// line, in lines, rows and plots.
extern const Model ALL_MODELS[3];
const char* model_name(Model model);
bool model_named(const char* name, Model& model); // false for a name that is none

struct RunRecord {
    // Which run
    std::string file; // the CSP file as named on the command line
    Model model = Model::Stable;
    long seed = 0;           // srand48 seed of the run
    unsigned long index = 0; // place among the runs of the command (file, model, run)

    // Outcome
    int solved = 0;            // 1 when a cycle found a solution
    int limit_hit = 0;         // 1 when the evolved-node limits stopped the run
    int interrupted = 0;       // 1 when a stop request ended the run before its end
    int time_limited = 0;      // 1 when the wall-time limit ended the run before its end
    int crashed = 0;           // 1 when the run's worker died (or was killed) before its end:
                               // nothing but file, model and seed is known of it
    unsigned cycles = 0;       // cycles run
    unsigned flips = 0;        // label changes
    unsigned local_minima = 0; // local minima met (a run of them counts once)
    int energy = 0;            // energy after the last cycle
    int violated = 0;          // violated nodes after the last cycle
    double seconds = 0;        // wall time of the cycles (initiate not included)

    // Restarts (see run_chain); seed, cycles and the rest above are then the last attempt's
    unsigned long restarts = 0;     // attempts abandoned before the last one
    unsigned long total_cycles = 0; // cycles of all attempts; 0 when the run had no restarts

    // Searches beside the network's cycles (lines say them only when set)
    int greedy = 0;               // the run's StartKind: 0 random, 1 greedy, 2 dsatur
    int complete = 0;             // the complete search made the run, not the network
    int unsatisfiable = 0;        // proved: the problem has no solution
    unsigned long long nodes = 0; // choices the complete search made
};

// A run cut short by the time limit or lost with its worker: it says nothing of how long the
// run would have taken, so the statistics count it apart.
inline bool cut_short(const RunRecord& r) {
    return r.time_limited || r.crashed;
}

// The cycles a run took in all, its restarts included.
inline unsigned long cycles_in_all(const RunRecord& r) {
    return r.total_cycles ? r.total_cycles : r.cycles;
}

// Runs the loaded network from seed under model until a solution, max_cycles cycles or the
// evolved-node limits. The run is the one a fresh program would make: srand48(seed), then
// initiate, which puts every label, weight and counter back and drops the evolved nodes.
// When `stop` is given and becomes non-zero, the run ends after the cycle under way (each
// cycle's report record is then complete) with interrupted set; when `deadline` is given and
// passes, it ends the same way with time_limited set.
RunRecord run_once(VORIX& network, Model model, long seed, unsigned long max_cycles,
                   const volatile std::sig_atomic_t* stop = nullptr, Deadline* deadline = nullptr);

// Runs the network on from where it stands, its labels, weights and evolved nodes as they are
// (after a solution whose objective bound was tightened in place), for at most max_cycles more
// cycles; stops as run_once does. The record counts the cycles, flips and local minima of this
// stretch alone; seed and model are the network's own.
RunRecord run_on(VORIX& network, unsigned long max_cycles,
                 const volatile std::sig_atomic_t* stop = nullptr, Deadline* deadline = nullptr);

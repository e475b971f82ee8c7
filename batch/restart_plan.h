#pragma once
#include <csignal>
#include <string>

#include "batch/experiment.h"

// Restarts: a run not solved within so many cycles is abandoned and the next seed of its
// sequence starts, until one solves the problem or the cycles of all attempts reach the
// run's cycle limit.
struct RestartPlan {
    enum class Kind { None, Fixed, Luby };
    Kind kind = Kind::None;
    unsigned long cycles = 0; // N of --restart-cycles N or luby:N

    bool on() const { return kind != Kind::None; }
    // The cycles attempt `attempt` (from 0) may run: N, or the attempt's Luby number times N.
    unsigned long cycles_of(unsigned long attempt) const;
};

// The Luby sequence 1, 1, 2, 1, 1, 2, 4, 1, 1, 2, 1, 1, 2, 4, 8, ... at `index` (from 1).
unsigned long luby(unsigned long index);

// "luby:N" or a number N (from 1); false when the text is neither.
bool parse_restart(const std::string& text, bool luby_form, RestartPlan& plan);

// Seeds of one sequence of attempts: first, first + step, first + 2 step, ... Run k of R
// (or race worker k of R) uses first = S + k and step = R, so the sequences never meet.
struct SeedSequence {
    long first = 1;
    unsigned long step = 1;
    long at(unsigned long attempt) const; // wraps around as the generator's 32-bit seed does
};

// Runs the attempts of `seeds` under `plan` until one solves the problem, the evolved-node
// limits stop one, `stop` or `deadline` ends one, or max_cycles cycles ran in all. Without
// restarts it is run_once. The record is the last attempt's, with restarts and total_cycles
// set and seconds the time of all attempts.
RunRecord run_chain(VORIX& network, Model model, const SeedSequence& seeds,
                    unsigned long max_cycles, const RestartPlan& plan,
                    const volatile std::sig_atomic_t* stop = nullptr, Deadline* deadline = nullptr);

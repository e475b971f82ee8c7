// What a vorix-batch command asks for.
#pragma once
#include <cstdint>
#include <vector>

#include "batch/restart_plan.h"
#include "engine/model.h"
#include "search/network_start.h"

struct Options {
    // The classic single run
    std::vector<Model> models{Model::Stable}; // models to run, in this order
    unsigned long max_cycles = 100000;
    bool max_cycles_given = false; // else a race given --max-seconds has no cycle limit
    long seed = 1;
    const char* report = nullptr;
    std::uint64_t max_memory = 0; // 0: the network's default
    std::vector<const char*> files;
    bool name_files = false; // more than one file: each run's line starts with file=

    // Experiments
    unsigned long runs = 1;     // runs per file and model
    bool runs_given = false;    // --runs was on the command line
    const char* csv = nullptr;  // one row per run
    const char* plot = nullptr; // SVG of the run-time distributions
    bool summary = false;       // quartiles per file and model
    bool quiet = false;         // no line per run
    bool experiment = false;    // any of the above given: lines name file, model, seed

    // Many cores and machines
    long jobs = -1;           // worker processes (0: one per core); -1: runs in this process
    bool race = false;        // per file, the first solved run wins and the others stop
    RestartPlan restart;      // abandon a run after so many cycles for the next seed
    double max_seconds = 0;   // wall-time limit of the whole command; 0: none
    unsigned long shard = 0;  // this slice (from 1) of the runs ...
    unsigned long shards = 0; // ... cut in so many; 0: all runs
    bool merge = false;       // the files are CSV files of earlier runs

    // Searches that see the problem's structure
    StartKind start = StartKind::Random;   // how each run of the network starts
    bool all_models = false;               // --model all: under --race, both starts and the
                                           // complete search race too
    bool prune = false;                    // labels no solution uses removed before the first cycle
    bool complete = false;                 // the complete search races beside the network
    unsigned long long complete_nodes = 0; // its budget of choices; 0: none

    // Worker processes that will run, or 0 for runs in this process.
    unsigned workers() const;
    // Sequences of attempts per file and model: --runs, or with --race and restarts and no
    // --runs, one per worker.
    unsigned long chains() const;
    // The starts each model runs from: under a race of every model, both.
    std::vector<StartKind> starts() const;
    // The complete search is one more member of the race.
    bool complete_member() const { return race && (complete || complete_nodes || all_models); }
};

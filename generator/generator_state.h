// Everything the writers of one generation share: the stream they append to, the seeds and the
// two random sources, and the working state of the illegal and binary generators. Each
// generation owns one and hands it to every writer, so generations never disturb each other.
#pragma once

#include <memory>
#include <ostream>

#include "generator/random_sources.h"
#include "generator/seed_clock.h"

// Parameters of one binary generation
struct PARAMETERS {
    int nvar;        // number of variables
    int nval;        // number of values of every variable
    float density;   // share of the pairs of variables that get a matrix
    float tightness; // share of the value pairs of a matrix written as compatible (1)
};

// One record of the domain table
struct DomainSize {
    int size; // the variable's number of values
};

struct GeneratorState {
    explicit GeneratorState(std::ostream& out, SeedClock clock = {})
        : outfile(&out), seeds(clock) {}

    // Output and random numbers
    std::ostream* outfile; // the stream every writer appends to
    SeedClock seeds;       // what "seeded from the clock" takes
    Random48 rand48;       // drand48: header, cardinality and illegal records
    AdditiveRandom rand;   // rand: binary records

    // The illegal generator (set by begin_illegal)
    int NVar = 0;       // number of variables of the problem
    int NVal = 0;       // number of values of every variable
    int N = 0;          // variables the combinations are drawn from
    int K = 0;          // size of the combinations being enumerated
    int r[200] = {};    // r[0] is 0; r[1..K] the current combination, counted from 1
    double Density = 0; // chance that one combination receives illegal records
    int Tightness = 0;  // records written for a combination that receives any

    // The binary generator (set by begin_binary)
    PARAMETERS par{};                 // the current generation's parameters
    std::unique_ptr<DomainSize[]> ds; // domain table, one record per variable
};

// The fourteen items of a generation, as the generator window and mkprob-batch read them.
#pragma once

#include <string>

struct GeneratorParameters {
    // Problem size
    int variables = 10; // number of variables
    int values = 5;     // number of values of every variable

    // Binary constraints (sliders, 0 to 100)
    int binary_density = 0;   // per cent of the pairs of variables that get a matrix
    int binary_tightness = 0; // per cent of the value pairs of a matrix that are forbidden

    // Illegal compound labels
    int illegal_density = 0;   // per cent chance that a combination of variables gets records
    int illegal_tightness = 0; // records written for a combination that gets any

    // At-most constraints
    int atmost_count = 0;     // number of records
    int atmost_arity = 0;     // variables (and values) named by each record
    int atmost_tightness = 0; // at most this many of the variables take one of the values

    // At-least constraints
    int atleast_count = 0;
    int atleast_arity = 0;
    int atleast_tightness = 0;

    // Include boxes: which kinds are written
    bool include_binary = false;
    bool include_illegal = false;
    bool include_atmost = false;
    bool include_atleast = false;

    // Output
    std::string filename; // name of the CSP file to write

    // The sliders as the writers take them
    double binary_density_fraction() const { return binary_density / 100.0; }
    double binary_compatible_fraction() const { return 1 - binary_tightness / 100.0; }
    double illegal_density_fraction() const { return illegal_density / 100.0; }
};

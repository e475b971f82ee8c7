#pragma once
#include <utility>
#include <vector>

// A CSP as the converters see it: domains and constraint records, written and read in the
// CSP file format that vorix reads. Variables and values are numbered from 0.

struct CspLabel {
    unsigned var = 0; // variable number
    unsigned val = 0; // value, below the variable's domain size

    bool operator==(const CspLabel& o) const { return var == o.var && val == o.val; }
};

struct CspProblem {
    // A compatibility matrix between two variables (a section opened by the first variable).
    struct Matrix {
        unsigned first = 0, second = 0; // the two variables
        std::vector<char> allowed;      // d(first) rows of d(second): 1 allowed, 0 forbidden
    };
    // At most (or at least) bound of vars take a value from vals.
    struct Cardinality {
        std::vector<unsigned> vars; // the variables counted
        std::vector<unsigned> vals; // the set of values
        unsigned bound = 0;         // the limit
    };

    // Problem
    std::vector<unsigned> domains;                    // domain size of each variable
    std::vector<Matrix> matrices;                     // binary compatibility matrices
    std::vector<std::pair<CspLabel, CspLabel>> pairs; // single forbidden pairs (9000)
    std::vector<std::vector<CspLabel>> illegal;       // compound labels that must not be on (9050)
    std::vector<Cardinality> at_most;                 // 9010
    std::vector<Cardinality> at_least;                // 9020

    unsigned largest_domain() const;
};

#pragma once
#include <iosfwd>
#include <string>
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

    // sum of coefficient x (value of the label on) over the terms <=, = or != bound (9030).
    struct Linear {
        struct Term {
            unsigned var = 0;
            int coefficient = 0;
            std::vector<int> values; // the integer value of each label of var
        };
        enum Relation : unsigned { AtMost = 0, Equal = 1, NotEqual = 2 };
        std::vector<Term> terms; // distinct variables
        Relation relation = AtMost;
        long long bound = 0;
    };

    // Problem
    std::vector<unsigned> domains;                    // domain size of each variable
    std::vector<Matrix> matrices;                     // binary compatibility matrices
    std::vector<std::pair<CspLabel, CspLabel>> pairs; // single forbidden pairs (9000)
    std::vector<std::vector<CspLabel>> illegal;       // compound labels that must not be on (9050)
    std::vector<Cardinality> at_most;                 // 9010
    std::vector<Cardinality> at_least;                // 9020
    std::vector<Linear> linear;                       // 9030
    std::vector<std::vector<unsigned>> all_different; // 9040: label numbers pairwise different

    unsigned largest_domain() const;
};

// Writes the header (domains and reserved zeros), the sections in the order matrices,
// pairs, illegal, at-most, at-least, linear, all-different, and the end code 9999. A matrix whose
// first variable is 9000 or more is written transposed, or as 9000 records when both are.
void write_csp(std::ostream& out, const CspProblem& p);

// Reads a CSP file; false with a message "source:line: reason" on a file outside the
// format (truncated records, variables or values out of range, a domain of 0).
bool read_csp_text(std::istream& in, const std::string& source, CspProblem& p, std::string& error);

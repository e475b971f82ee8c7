#pragma once
#include <cstddef>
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

    // A variable of a measured record with the integer value of each of its labels.
    struct Valued {
        unsigned var = 0;
        std::vector<int> values; // per label of var
    };
    // vars[1] = array[value of vars[0] - base] (9060); an entry is a constant or the variable
    // at a position of vars.
    struct Element {
        struct Entry {
            bool variable = false;
            long long value = 0; // the constant, or the position in vars
        };
        std::vector<Valued> vars; // distinct: the index, the result, the array's variables
        long long base = 0;
        std::vector<Entry> entries;
    };
    // vars[0] = min (max) of the others (9070).
    struct MinMax {
        bool maximum = false;
        std::vector<Valued> vars; // distinct: the result, then the inputs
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
    std::vector<Element> element;                     // 9060
    std::vector<MinMax> min_max;                      // 9070

    // The kinds of record. A new kind is a value here, its vector above and a case wherever
    // for_each_record is switched on (the checks, the loader, the writer).
    enum class Record : unsigned char {
        Matrix,
        Pair,
        Illegal,
        AtMost,
        AtLeast,
        Linear,
        AllDifferent,
        Element,
        MinMax
    };
    static constexpr unsigned RECORD_KINDS = 9;
    // The kind of each record in the order the records came (a file may interleave kinds); the
    // k-th Pair here is pairs[k]. Empty: the kinds one after the other in the order above, as
    // write_csp writes them.
    std::vector<Record> order;

    unsigned largest_domain() const;
    // Whether a full assignment (a label per variable) keeps every element and min/max record.
    bool element_and_min_max_hold(const std::vector<unsigned>& label) const;
    // Calls visit(kind, index into the kind's vector) for every record, in order.
    template <class Visit> void for_each_record(Visit visit) const;
};

template <class Visit> void CspProblem::for_each_record(Visit visit) const {
    if (order.empty()) {
        for (std::size_t k = 0; k < matrices.size(); ++k)
            visit(Record::Matrix, k);
        for (std::size_t k = 0; k < pairs.size(); ++k)
            visit(Record::Pair, k);
        for (std::size_t k = 0; k < illegal.size(); ++k)
            visit(Record::Illegal, k);
        for (std::size_t k = 0; k < at_most.size(); ++k)
            visit(Record::AtMost, k);
        for (std::size_t k = 0; k < at_least.size(); ++k)
            visit(Record::AtLeast, k);
        for (std::size_t k = 0; k < linear.size(); ++k)
            visit(Record::Linear, k);
        for (std::size_t k = 0; k < all_different.size(); ++k)
            visit(Record::AllDifferent, k);
        for (std::size_t k = 0; k < element.size(); ++k)
            visit(Record::Element, k);
        for (std::size_t k = 0; k < min_max.size(); ++k)
            visit(Record::MinMax, k);
        return;
    }
    std::size_t next[RECORD_KINDS] = {};
    for (Record kind : order)
        visit(kind, next[static_cast<unsigned>(kind)]++);
}

// The binary constraints of a random problem: which pairs of variables get a compatibility
// matrix, and the matrices, drawn with the C library's rand.
#pragma once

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

extern PARAMETERS par;  // the current generation's parameters
extern DomainSize* ds;  // domain table, one record per variable, owned by gen_binary

// Whole generation: false (and nothing written) when the domain table cannot be allocated
bool gen_binary(int nvar, int nval, float density, float tightness);
void write_bin_constraints(PARAMETERS p);
void gen_matrix(float tightness, int d1, int d2);

// gen_binary in steps, for a generation run in slices: begin (fills par, seeds rand, builds
// the domain table; false when it cannot be allocated), walk the pairs, end (releases it).
bool begin_binary(int nvar, int nval, float density, float tightness);
void end_binary();

// The walk over the pairs of variables, one pair per step.
class BinaryPairWalk {
public:
    explicit BinaryPairWalk(const PARAMETERS& p);

    // Visits the next pair and writes its record when it is taken; false once the walk is over.
    bool step();

    int pairs_taken() const { return taken_; }     // records written so far
    int pairs_visited() const { return visited_; } // pairs looked at so far
    int pairs_wanted() const { return m_ + taken_; } // records the walk ends with

private:
    PARAMETERS p_; // the copy the walk draws with
    int m_;        // pairs still to take
    int i_, j_;    // the next pair to visit
    int taken_ = 0;
    int visited_ = 0;
};

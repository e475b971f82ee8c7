// The binary constraints of a random problem: which pairs of variables get a compatibility
// matrix, and the matrices, drawn from the generation's copy of the C library's rand.
#pragma once

#include <cstdint>
#include <optional>

#include "generator/generator_state.h"

// The writers keep par and the domain table ds in the generation's state.

// Whole generation: false (and nothing written) when the domain table cannot be allocated
bool gen_binary(GeneratorState& state, int nvar, int nval, float density, float tightness);
void write_bin_constraints(GeneratorState& state, PARAMETERS p);
void gen_matrix(GeneratorState& state, float tightness, int d1, int d2);

// gen_binary in steps, for a generation run in slices: begin (fills par, seeds rand, builds
// the domain table; false when it cannot be allocated), walk the pairs, end (releases it).
bool begin_binary(GeneratorState& state, int nvar, int nval, float density, float tightness);
void end_binary(GeneratorState& state);

// gen_matrix in slices (see gen_general.h): one unit per entry.
class MatrixCursor {
  public:
    MatrixCursor(float tightness, int d1, int d2);
    // true once all of it is written
    bool write(GeneratorState& state, std::uint64_t& used, std::uint64_t budget);

  private:
    int d1_, d2_;
    int a_ = 0, b_ = 0; // the next entry
    long long left_;    // entries still to write
    long long ones_;    // ones still to place
    float threshold_;   // per cent of entries drawn as 1
};

// The walk over the pairs of variables, one pair per step.
class BinaryPairWalk {
  public:
    explicit BinaryPairWalk(const PARAMETERS& p);

    // Visits the next pair and writes its record when it is taken; false once the walk is over.
    bool step(GeneratorState& state);
    // The same in slices: visits pairs and writes their matrices while used < budget (a unit
    // per pair visited and per matrix entry); false once the walk and its last matrix are over.
    bool write(GeneratorState& state, std::uint64_t& used, std::uint64_t budget);

    int pairs_taken() const { return taken_; }       // records written so far
    int pairs_visited() const { return visited_; }   // pairs looked at so far
    int pairs_wanted() const { return m_ + taken_; } // records the walk ends with

  private:
    // The draw for the next pair, its first line and matrix_ when it is taken
    bool visit(GeneratorState& state);

    PARAMETERS p_;                       // the copy the walk draws with
    std::optional<MatrixCursor> matrix_; // the matrix being written
    bool more_ = true;                   // pairs are left to visit
    int m_;                              // pairs still to take
    int i_, j_;                          // the next pair to visit
    int taken_ = 0;
    int visited_ = 0;
};

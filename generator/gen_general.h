// The writers every generated CSP file shares: header, cardinality records, illegal records,
// end record, and the 48-bit random numbers they draw.
#pragma once

#include <cstdint>
#include <vector>

#include "generator/generator_state.h"

// Every writer appends to state.outfile and draws from the state's random sources.

// Random numbers (drand48)
void init_random_int(GeneratorState& state, int seed); // seed 0: seeded from the clock
int random_int(GeneratorState& state, int n);          // uniform over 0 .. n - 1

// Header and end record
void write_header(GeneratorState& state, int nvar, int nval); // also seeds from the clock
void write_footer(GeneratorState& state);

// Writing in slices. A piece of a file can be huge (a header of 199 x 2^31 numbers, a
// matrix of 2^31 x 2^31 entries, 2^31 records for one combination), so the pieces are
// written by cursors that stop after a budget of units (one per number written or drawn),
// keep their place, and go on from it with the same draws as the whole-piece writers.
// `used` counts the units spent; each call goes on while used < budget.

// The header, number by number; once its last number is written it seeds the random numbers
// as write_header does.
class HeaderCursor {
  public:
    HeaderCursor(int nvar, int nval) : nvar_(nvar), nval_(nval) {}
    // Units of the whole header: the two counts, then per variable its domain size, values,
    // reserved number and weights
    static double units(int nvar, int nval) {
        const double values = nval;
        return 2 + nvar * (1 + values + 1 + values);
    }
    // true once all of it is written
    bool write(GeneratorState& state, std::uint64_t& used, std::uint64_t budget);

  private:
    enum class Part { Counts, Domains, Reserved, Weights, Over };
    int nvar_, nval_;
    Part part_ = Part::Counts;
    int variable_ = 0; // the line being written
    int value_ = -1;   // numbers of the line written so far (-1: the domain size not yet)
};

// Cardinality records: `count` records of code 9010 (at most) or 9020 (at least)
void gen_at(GeneratorState& state, int code, int nvar, int nval, int arity, int tightness,
            int count);
// One of them; `taken` is scratch space for the choices (the items chosen so far, in order)
void write_at_record(GeneratorState& state, int code, int nvar, int nval, int arity, int tightness,
                     std::vector<int>& taken);

// Illegal records over every combination of three or more variables
void gen_illegal(GeneratorState& state, int nvar, int nval, double density, int tightness);
// Steps 1 and 2 of it: seeds and sets the illegal generator's state
void begin_illegal(GeneratorState& state, int nvar, int nval, double density, int tightness);
// Enumerates the combinations of size K from position i on
void combin(GeneratorState& state, int i);
// Draws for the combination r[1..K]; returns the records written
int write_illegal(GeneratorState& state);

// write_illegal in slices: the draw for the combination r[1..K], then (when it is taken) its
// Tightness records line by line.
bool draw_illegal(GeneratorState& state); // true when the combination receives records
class IllegalRecordsCursor {
  public:
    // true once all are written
    bool write(GeneratorState& state, std::uint64_t& used, std::uint64_t budget);
    // Lines written so far, the "9050 K" lines included: K + 1 per record
    std::uint64_t lines_written(int K) const {
        return static_cast<std::uint64_t>(record_) * static_cast<std::uint64_t>(K + 1) +
               static_cast<std::uint64_t>(line_);
    }

  private:
    int record_ = 0; // records written
    int line_ = 0;   // lines of the current record written (the "9050 K" line first)
};

// The combination after r[1..K] in lexicographic order, the order combin visits them in;
// false after the last. first_combination starts a size.
void first_combination(GeneratorState& state);
bool next_combination(GeneratorState& state);

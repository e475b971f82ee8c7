// The writers every generated CSP file shares: header, cardinality records, illegal records,
// end record, and the 48-bit random numbers they draw.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

// Output: the stream every writer appends to; set by the caller before the first writer runs.
extern std::ostream* outfile;

// State of the illegal generator (set by gen_illegal)
extern int NVar;       // number of variables of the problem
extern int NVal;       // number of values of every variable
extern int N;          // variables the combinations are drawn from
extern int K;          // size of the combinations being enumerated
extern int r[200];     // r[0] is 0; r[1..K] the current combination, counted from 1
extern double Density; // chance that one combination receives illegal records
extern int Tightness;  // records written for a combination that receives any

// Random numbers (drand48)
void init_random_int(int seed); // seed 0: seeded from the clock
int random_int(int n);          // uniform over 0 .. n - 1

// Header and end record
void write_header(int nvar, int nval); // also seeds the random numbers from the clock
void write_footer();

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
    bool write(std::uint64_t& used, std::uint64_t budget); // true once all of it is written

  private:
    enum class Part { Counts, Domains, Reserved, Weights, Over };
    int nvar_, nval_;
    Part part_ = Part::Counts;
    int variable_ = 0; // the line being written
    int value_ = -1;   // numbers of the line written so far (-1: the domain size not yet)
};

// Cardinality records: `count` records of code 9010 (at most) or 9020 (at least)
void gen_at(int code, int nvar, int nval, int arity, int tightness, int count);
// One of them; `taken` is scratch space for the choices (the items chosen so far, in order)
void write_at_record(int code, int nvar, int nval, int arity, int tightness,
                     std::vector<int>& taken);

// Illegal records over every combination of three or more variables
void gen_illegal(int nvar, int nval, double density, int tightness);
void begin_illegal(int nvar, int nval, double density, int tightness); // steps 1 and 2 of it
void combin(int i);  // enumerates the combinations of size K from position i on
int write_illegal(); // draws for the combination r[1..K]; returns the records written

// write_illegal in slices: the draw for the combination r[1..K], then (when it is taken) its
// Tightness records line by line.
bool draw_illegal(); // true when the combination receives records
class IllegalRecordsCursor {
  public:
    bool write(std::uint64_t& used, std::uint64_t budget); // true once all are written

  private:
    int record_ = 0; // records written
    int line_ = 0;   // lines of the current record written (the "9050 K" line first)
};

// The combination after r[1..K] in lexicographic order, the order combin visits them in;
// false after the last. first_combination starts a size.
void first_combination();
bool next_combination();

// The writers every generated CSP file shares: header, cardinality records, illegal records,
// end record, and the 48-bit random numbers they draw.
#pragma once

#include <ostream>
#include <vector>

// Output: the stream every writer appends to; set by the caller before the first writer runs.
extern std::ostream* outfile;

// State of the illegal generator (set by gen_illegal)
extern int NVar;         // number of variables of the problem
extern int NVal;         // number of values of every variable
extern int N;            // variables the combinations are drawn from
extern int K;            // size of the combinations being enumerated
extern int r[200];       // r[0] is 0; r[1..K] the current combination, counted from 1
extern double Density;   // chance that one combination receives illegal records
extern int Tightness;    // records written for a combination that receives any

// Random numbers (drand48)
void init_random_int(int seed); // seed 0: seeded from the clock
int random_int(int n);          // uniform over 0 .. n - 1

// Header and end record
void write_header(int nvar, int nval); // also seeds the random numbers from the clock
void write_footer();

// Cardinality records: `count` records of code 9010 (at most) or 9020 (at least)
void gen_at(int code, int nvar, int nval, int arity, int tightness, int count);
// One of them; `taken` is scratch space for the choices, resized as needed
void write_at_record(int code, int nvar, int nval, int arity, int tightness,
                     std::vector<char>& taken);

// Illegal records over every combination of three or more variables
void gen_illegal(int nvar, int nval, double density, int tightness);
void begin_illegal(int nvar, int nval, double density, int tightness); // steps 1 and 2 of it
void combin(int i);  // enumerates the combinations of size K from position i on
int write_illegal(); // draws for the combination r[1..K]; returns the records written

// The combination after r[1..K] in lexicographic order, the order combin visits them in;
// false after the last. first_combination starts a size.
void first_combination();
bool next_combination();

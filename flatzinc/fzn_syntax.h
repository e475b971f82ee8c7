// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

// FlatZinc as MiniZinc 2.6 writes it, read into items without any meaning given to them yet:
// parameters, variables, constraints and the solve item, each with the line it starts on.
// Predicate declarations are skipped. The reader never recurses deeper than
// FZN_MAX_NESTING and never allocates from a number it reads: a range stays two numbers.

constexpr int FZN_MAX_NESTING = 32; // brackets and calls inside one another (annotations)
constexpr std::size_t FZN_MAX_TEXT_BYTES = std::size_t(1) << 30; // a FlatZinc file read whole

// Why a text of `bytes` is refused ("2147483648 bytes, more than the 1024 MiB ..."); not
// `whole`: the bytes read before the limit was passed.
std::string fzn_too_large(unsigned long long bytes, bool whole);

// An expression: a literal, a name, an array, a set or an annotation call.
struct FznExpr {
    enum class Kind { Bool, Int, Float, Set, Name, Access, Array, String, Call };
    Kind kind = Kind::Int;
    long long number = 0;                             // Bool (0/1), Int, Access (the index)
    double real = 0;                                  // Float
    std::vector<std::pair<long long, long long>> set; // Set: ranges lo..hi, in the order written
    std::string name;                                 // Name, Access, String, Call
    std::vector<FznExpr> items;                       // Array elements, Call arguments
    int line = 0;
};

// The type of a declaration.
struct FznType {
    enum class Base { Bool, Int, Float, SetOfInt };
    Base base = Base::Int;
    bool var = false;        // a variable (or an array of variables)
    bool array = false;      // array [1..size] of ...
    long long size = 0;      // elements of an array
    bool has_domain = false; // var lo..hi, var {..}, or an int range of a set type
    FznExpr domain;          // the domain as a Set (or a Float range, kept only to refuse it)
};

struct FznDecl {
    FznType type;
    std::string name;
    std::vector<FznExpr> annotations;
    bool assigned = false;
    FznExpr value; // when assigned
    int line = 0;
};

struct FznConstraint {
    std::string name;
    std::vector<FznExpr> args;
    std::vector<FznExpr> annotations;
    int line = 0;
};

struct FznSolve {
    enum class Goal { Satisfy, Minimize, Maximize };
    Goal goal = Goal::Satisfy;
    FznExpr objective;
    int line = 0;
};

struct FznFile {
    std::vector<FznDecl> decls; // parameters and variables, in the order written
    std::vector<FznConstraint> constraints;
    FznSolve solve;
    bool has_solve = false;
};

// Reads a FlatZinc text; false with "source:line: reason" on anything outside the language.
bool parse_fzn(std::istream& in, const std::string& source, FznFile& out, std::string& error);

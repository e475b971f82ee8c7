#pragma once
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

// The small languages inside XCSP3 elements: integer domains ("0..9 12 15"), tuple lists
// ("(0,1)(1,*)"), conditions ("(le,3)") and the %i parameters of a group. Every function
// throws Xcsp3Refusal with a message for text it does not accept.

struct Xcsp3Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A tuple position written "*": any value of the variable's domain.
constexpr long long STAR = LLONG_MIN;

// Most values, tuples or variables any one element may expand to; also the most constraints
// an instance may hold once its groups are expanded (counted before they are).
constexpr std::size_t XCSP3_LIMIT = 1000000;

// Deepest nesting of <block> and <group> elements (each level is a frame of the converter).
constexpr int XCSP3_MAX_NESTING = 32;

// Most values of one variable: a CSP file allows no more.
constexpr std::size_t XCSP3_MAX_DOMAIN = 65536;

std::vector<std::string> split_words(const std::string& text);

// Integers and ranges "a..b", in the order written (what names the text in messages).
std::vector<long long> parse_integers(const std::string& text, const std::string& what);

// Tuples of the given arity; for arity 1 also the plain form "1 3 5..7" or "*".
std::vector<std::vector<long long>> parse_tuples(const std::string& text, std::size_t arity,
                                                 const std::string& what);

// "(op,operand)" split into its two parts (spaces removed); the caller reads them.
void split_condition(const std::string& text, std::string& op, std::string& operand,
                     const std::string& what);

// One past the highest %i in a group's template (0 when none): where %... starts.
std::size_t arguments_used(const std::string& text);

// %0, %1, ... replaced by the arguments of a group's <args>, %... by those from `rest` on
// (arguments_used() of the whole template).
std::string substitute(const std::string& text, const std::vector<std::string>& args,
                       std::size_t rest);

/*
 * Tests a set of generator parameters and words the interval in which a refused field would pass.
 * check_parameters stops at the first failing test and returns its message. allowed_range repeats
 * the first seven tests in the same order, so that its line fits that message; a range test
 * changed or moved in one must change in the other too.
 */
#include "generator/checks.h"

const char* check_parameters(const GeneratorParameters& p) {
    // The arity checks hold whether or not the kind is included. An at-most record may name
    // every variable or every value; an at-least record must leave one of each out.
    if (p.atmost_arity > p.variables)
        return "Arity of Atmost constraints must be less than the Number of Variables";
    // write_choice draws as many distinct values as the arity, so a larger arity would leave it no
    // free item.
    if (p.atmost_arity > p.values)
        return "Arity of Atmost constraints must be less than the Number of Values";
    if (p.atmost_arity < p.atmost_tightness)
        return "Tightness of Atmost constraints must be less than the Arity";
    // With an arity of 0 this also refuses 0 variables, even when at-least constraints are not
    // included.
    if (p.atleast_arity >= p.variables)
        return "Arity of Atleast constraints must be less than the Number of Variables";
    if (p.atleast_arity >= p.values)
        return "Arity of Atleast constraints must be less than the Number of Values";
    if (p.atleast_arity < p.atleast_tightness)
        return "Tightness of Atleast constraints must be less than the Arity";
    // A combination fills r[0] to r[K] and K climbs to the number of variables, so 199 variables
    // need 200 entries.
    if (p.variables > max_generator_variables) return "Too many variables";
    if (!p.include_binary && !p.include_illegal && !p.include_atmost && !p.include_atleast)
        return "No constraint types specified";
    if (p.include_binary && (p.binary_density == 0 || p.binary_tightness == 0))
        return "Specification of binary constraints is invalid";
    if (p.include_illegal && (p.illegal_density == 0 || p.illegal_tightness == 0))
        return "Specification of illegal constraints is invalid";
    if (p.include_atmost && (p.atmost_tightness == 0 || p.atmost_count == 0 || p.atmost_arity == 0))
        return "Specification of atmost constraints is invalid";
    if (p.include_atleast &&
        (p.atleast_tightness == 0 || p.atleast_count == 0 || p.atleast_arity == 0))
        return "Specification of atleast constraints is invalid";
    return nullptr;
}

namespace {

// "Allowed: At Least Arity 0 to 4 (below the Number of Values)"
std::string range_line(const char* field, int low, int high, const char* bound = nullptr) {
    const std::string why = bound ? std::string(" (") + bound + ")" : "";
    // With 0 variables and an at-least arity of 0, high is -1 and no value can be offered.
    if (high < low) return std::string("Allowed: no ") + field + why;
    return std::string("Allowed: ") + field + " " + std::to_string(low) + " to " +
           std::to_string(high) + why;
}

} // namespace

std::string allowed_range(const GeneratorParameters& p) {
    if (p.atmost_arity > p.variables)
        return range_line("At Most Arity", 0, p.variables, "up to the Number of Variables");
    if (p.atmost_arity > p.values)
        return range_line("At Most Arity", 0, p.values, "up to the Number of Values");
    if (p.atmost_arity < p.atmost_tightness)
        return range_line("At Most Tightness", 0, p.atmost_arity, "up to the Arity");
    // Equality is refused, hence the - 1: 5 variables give 0 to 4.
    if (p.atleast_arity >= p.variables)
        return range_line("At Least Arity", 0, p.variables - 1, "below the Number of Variables");
    if (p.atleast_arity >= p.values)
        return range_line("At Least Arity", 0, p.values - 1, "below the Number of Values");
    if (p.atleast_arity < p.atleast_tightness)
        return range_line("At Least Tightness", 0, p.atleast_arity, "up to the Arity");
    if (p.variables > max_generator_variables)
        return range_line("Number of Variables", 1, max_generator_variables);
    return "";
}

#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// What a converted problem's variables and values were called in the original file, so a
// solution found on the CSP file can be read back. Written beside the CSP file as FILE.map:
// one line per variable, its index, its original name, then its original values in the order
// of their numbers 0, 1, ... A name in parentheses, "(aux_3)", is a variable the converter
// made (no original name can hold one): it is in the map, so that the lines follow the
// problem's variables, and left out when a solution is read back. A line "= NAME VALUES..."
// after a variable's line names another original variable read from that variable (one that
// presolve unified with it), with its value for each value number.

struct MappedAlias {
    std::string name;
    std::vector<std::string> values; // its value for each value number of the variable
};

struct MappedVariable {
    std::string name;                   // the original name ("x[3]", or the vertex number)
    std::vector<std::string> values;    // original value of each value number
    std::vector<MappedAlias> also = {}; // other original variables that read this one
};

// Whether the name marks a variable of the converter's own: "(aux_3)".
inline bool is_converter_name(const std::string& name) {
    return !name.empty() && name[0] == '(';
}

using VariableMap = std::vector<MappedVariable>;

void write_map(std::ostream& out, const VariableMap& map);

// false with "source:line: reason" on a line that is not index, name and values in order.
bool read_map(std::istream& in, const std::string& source, VariableMap& map, std::string& error);

// The labels "1 0 3 2" (one value number per variable) as "name value" lines of the original
// variables (the converter's own left out); false with a reason when the count or a value
// number does not fit the map. With `instantiation`, as an XCSP3 <instantiation> element.
bool map_back(const VariableMap& map, const std::string& labels, std::string& out,
              std::string& error, bool instantiation = false);

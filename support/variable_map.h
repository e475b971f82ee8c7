#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// What a converted problem's variables and values were called in the original file, so a
// solution found on the CSP file can be read back. Written beside the CSP file as FILE.map:
// one line per variable, its index, its original name, then its original values in the order
// of their numbers 0, 1, ...

struct MappedVariable {
    std::string name;                // the original name ("x[3]", or the vertex number)
    std::vector<std::string> values; // original value of each value number
};

using VariableMap = std::vector<MappedVariable>;

void write_map(std::ostream& out, const VariableMap& map);

// false with "source:line: reason" on a line that is not index, name and values in order.
bool read_map(std::istream& in, const std::string& source, VariableMap& map, std::string& error);

// The labels "1 0 3 2" (one value number per variable) as "name value" lines; false with a
// reason when the count or a value number does not fit the map.
bool map_back(const VariableMap& map, const std::string& labels, std::string& out,
              std::string& error);

#include "support/variable_map.h"

#include <istream>
#include <ostream>
#include <sstream>

void write_map(std::ostream& out, const VariableMap& map) {
    for (std::size_t i = 0; i < map.size(); ++i) {
        out << i << ' ' << map[i].name;
        for (const std::string& v : map[i].values)
            out << ' ' << v;
        out << '\n';
    }
}

bool read_map(std::istream& in, const std::string& source, VariableMap& map, std::string& error) {
    map.clear();
    std::string line;
    for (unsigned number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        std::string index;
        MappedVariable v;
        if (!(fields >> index)) continue; // blank line
        if (index != std::to_string(map.size()) || !(fields >> v.name)) {
            error = source + ":" + std::to_string(number) + ": expected variable " +
                    std::to_string(map.size()) + " and its name";
            return false;
        }
        for (std::string value; fields >> value;)
            v.values.push_back(value);
        if (v.values.empty()) {
            error =
                source + ":" + std::to_string(number) + ": variable " + v.name + " has no values";
            return false;
        }
        map.push_back(std::move(v));
    }
    return true;
}

bool map_back(const VariableMap& map, const std::string& labels, std::string& out,
              std::string& error) {
    std::istringstream in(labels);
    std::vector<unsigned long> values;
    for (std::string token; in >> token;) {
        if (token.find_first_not_of("0123456789") != std::string::npos || token.size() > 9) {
            error = "label \"" + token + "\" is not a value number";
            return false;
        }
        values.push_back(std::stoul(token));
    }
    if (values.size() != map.size()) {
        error = "the map has " + std::to_string(map.size()) + " variables, but " +
                std::to_string(values.size()) + " labels were given";
        return false;
    }
    std::ostringstream text;
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (values[i] >= map[i].values.size()) {
            error = "label " + std::to_string(values[i]) + " of variable " + map[i].name +
                    " is outside its " + std::to_string(map[i].values.size()) + " values";
            return false;
        }
        text << map[i].name << ' ' << map[i].values[values[i]] << '\n';
    }
    out = text.str();
    return true;
}

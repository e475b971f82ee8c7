/*
 * Writes a variable map as text, reads such text back, and uses a map to turn a solution's value
 * numbers into original names and values. A variable's line opens with its index and is followed
 * by one "=" line per alias; the reader attaches an "=" line to the last variable read. Fields are
 * split at white space with no quoting, so names and values must hold none. The reader's checks on
 * order and on value counts are what let the translation index aliases by the same label as their
 * variable.
 */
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
        for (const MappedAlias& a : map[i].also) {
            out << "= " << a.name;
            for (const std::string& v : a.values)
                out << ' ' << v;
            out << '\n';
        }
    }
}

bool read_map(std::istream& in, const std::string& source, VariableMap& map, std::string& error) {
    // The caller's map is emptied first, and after a failure it holds the variables read before
    // the bad line.
    map.clear();
    std::string line;
    // Blank lines are counted too, so the number in an error is the line's place in the file.
    for (unsigned number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        std::string index;
        MappedVariable v;
        if (!(fields >> index)) continue; // blank line
        if (index == "=") {
            MappedAlias a;
            // The test for an empty map comes first because everything below uses map.back().
            if (map.empty() || !(fields >> a.name)) {
                error = source + ":" + std::to_string(number) +
                        ": a line \"= NAME VALUES\" needs a variable's line before it";
                return false;
            }
            for (std::string value; fields >> value;)
                a.values.push_back(value);
            // Equal lengths let map_back use a label on an alias after checking it against the
            // variable alone.
            if (a.values.size() != map.back().values.size()) {
                error = source + ":" + std::to_string(number) + ": variable " + a.name + " has " +
                        std::to_string(a.values.size()) + " values for the " +
                        std::to_string(map.back().values.size()) + " of " + map.back().name;
                return false;
            }
            map.back().also.push_back(std::move(a));
            continue;
        }
        // The index is compared as text with the number of variables read so far: after three
        // variables only "3" fits, not "03".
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
              std::string& error, bool instantiation) {
    std::istringstream in(labels);
    std::vector<unsigned long> values;
    for (std::string token; in >> token;) {
        // Nine digits at most keep std::stoul from throwing, since 999999999 fits in 32 bits; a
        // sign such as "-1" fails the digit test.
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
    // The pointers lead into map, which outlives this list, so no string is copied.
    std::vector<std::pair<const std::string*, const std::string*>> named; // name, value
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (values[i] >= map[i].values.size()) {
            error = "label " + std::to_string(values[i]) + " of variable " + map[i].name +
                    " is outside its " + std::to_string(map[i].values.size()) + " values";
            return false;
        }
        // A converter's variable is left out by name, but its aliases are still listed.
        if (!is_converter_name(map[i].name))
            named.push_back({&map[i].name, &map[i].values[values[i]]});
        for (const MappedAlias& a : map[i].also)
            named.push_back({&a.name, &a.values[values[i]]});
    }
    std::ostringstream text;
    if (instantiation) {
        text << "<instantiation>\n  <list>";
        for (const auto& n : named)
            text << ' ' << *n.first;
        text << " </list>\n  <values>";
        for (const auto& n : named)
            text << ' ' << *n.second;
        text << " </values>\n</instantiation>\n";
    } else {
        for (const auto& n : named)
            text << *n.first << ' ' << *n.second << '\n';
    }
    // The output is set only here, so a failed call leaves it as it was.
    out = text.str();
    return true;
}

// What the cspconv fuzzer does with one input, shared with the regression test: the same bytes
// go to both readers, the DIMACS colouring reader (with a number of colours the last byte
// chooses) and the XCSP3 reader. A reader may refuse its input; what it converts must hold:
// the CSP file it writes is read back by cspconv's CSP reader and written again the same, and
// the map names one variable per domain with one value per domain value, and reads back.
// The memory limit is smaller than the program's, so that each input stays quick.
#pragma once
#include <sstream>
#include <string>

#include "tools/convert_col.h"
#include "xcsp3/convert_xcsp3.h"
#include "support/csp_problem.h"
#include "support/variable_map.h"

namespace cspconv_exercise {

constexpr double MEMORY_LIMIT = 64.0 * 1024 * 1024;

// Colours for the DIMACS reader, by the last byte modulo 8: a file ending in a newline gets 3,
// one ending in 'w' (or '7', '?', 'G', 'O', 'W', '_', 'g', 'o', '/') gets 65536.
inline unsigned colours_for(const std::string& bytes) {
    static const unsigned table[8] = {1, 2, 3, 4, 5, 9, 255, 65536};
    return table[bytes.empty() ? 2 : static_cast<unsigned char>(bytes.back()) % 8];
}

// "" when the converted problem and its map hold, else what is wrong.
inline std::string fault(const CspProblem& p, const VariableMap& map) {
    if (map.size() != p.domains.size()) return "the map and the problem differ in variables";
    for (std::size_t i = 0; i < map.size(); ++i)
        if (map[i].values.size() != p.domains[i])
            return "variable " + std::to_string(i) + ": the map and the domain differ in values";

    std::ostringstream first;
    write_csp(first, p);
    CspProblem again;
    std::string error;
    std::istringstream in(first.str());
    if (!read_csp_text(in, "converted", again, error)) return "written, not read back: " + error;
    if (again.domains != p.domains) return "the domains read back differ";
    // A matrix between two variables from 9000 on is written as single pairs; once read back,
    // the problem is written the same way every time.
    std::ostringstream second, third;
    write_csp(second, again);
    CspProblem thrice;
    std::istringstream in2(second.str());
    if (!read_csp_text(in2, "converted", thrice, error)) return "rewritten, not read: " + error;
    write_csp(third, thrice);
    if (second.str() != third.str()) return "the CSP file changes when read and written again";

    std::ostringstream names;
    write_map(names, map);
    VariableMap read_back;
    std::istringstream map_in(names.str());
    if (!read_map(map_in, "map", read_back, error)) return "map not read back: " + error;
    for (std::size_t i = 0; i < map.size(); ++i)
        if (read_back[i].name != map[i].name || read_back[i].values != map[i].values)
            return "the map reads back different";
    return "";
}

struct Outcome {
    bool col = false;   // the DIMACS reader converted it
    bool xcsp3 = false; // the XCSP3 reader converted it
    std::string fault;  // what does not hold, "" when all does
};

inline Outcome run(const std::string& bytes) {
    Outcome o;
    std::string error;
    {
        ColConversion c;
        std::istringstream in(bytes);
        o.col = convert_col(in, "fuzz.col", colours_for(bytes), c, error, MEMORY_LIMIT);
        if (o.col)
            o.fault = fault(c.problem, c.map);
        else if (error.empty())
            o.fault = "DIMACS: refused without a reason";
    }
    if (!o.fault.empty()) return o;
    {
        Xcsp3Conversion c;
        error.clear();
        o.xcsp3 = convert_xcsp3(bytes, "fuzz.xml", c, error, MEMORY_LIMIT);
        if (o.xcsp3)
            o.fault = fault(c.problem, c.map);
        else if (error.empty())
            o.fault = "XCSP3: refused without a reason";
    }
    return o;
}

} // namespace cspconv_exercise

#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "engine/vorix.h"
#include "problems.h"

// Loads a CSP text into the network; fails the test when it is refused.
inline void load(VORIX& net, const std::string& text) {
    std::istringstream in(text);
    ASSERT_EQ(net.read_csp(in), 1) << net.load_error;
}

// The example problem: three variables, five nodes, no solution.
inline std::string example_csp() {
    return "3 2\n2 0 1\n2 0 1\n2 0 1\n0 0 0\n0 0 0 0 0 0\n0 1\n1 0\n0 1\n"
           "9000 1 0 2 1\n9010 3 1 1\n0 1 2\n1\n9050 2\n0 0\n2 0\n9999\n";
}

// A header for n variables whose domain sizes are given, then the sections text.
inline std::string csp(const std::vector<unsigned>& domains, const std::string& sections) {
    std::ostringstream out;
    out << domains.size() << " 1\n";
    for (unsigned d : domains) {
        out << d;
        for (unsigned a = 0; a < d; ++a)
            out << ' ' << a;
        out << '\n';
    }
    for (std::size_t i = 0; i < 2 * domains.size(); ++i)
        out << "0\n";
    return out.str() + sections;
}

inline std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

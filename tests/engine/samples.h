#pragma once
#include <string>
#include <vector>

#include "problems.h"

// The generated sample files of CSPFiles/ and how each is made.
struct Sample {
    const char* file;
    std::string (*make)();
};

inline const std::vector<Sample>& samples() {
    static const std::vector<Sample> list = {
        {"queens8.csp", [] { return problems::queens(8); }},
        {"queens20.csp", [] { return problems::queens(20); }},
        {"colouring40x4.csp", [] { return problems::colouring(40, 120, 4, 7); }},
    };
    return list;
}

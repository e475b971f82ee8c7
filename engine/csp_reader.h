#pragma once
#include <cstddef>
#include <string>

#include "engine/csp_problem.h"

// Why a CSP file was refused: the reason, and the line it stands on.
struct CspReadError {
    unsigned long line = 0;
    std::string reason;
};

// Reads a CSP file held in memory into `problem`, every record checked in full as it is read
// (see CspChecks), the records kept in file order. A problem that would need more than
// memory_limit bytes as a network is refused before it is built. False with `error` set on a
// file outside the format; `problem` is then partly filled.
bool read_csp_problem(const char* data, std::size_t size, unsigned long long memory_limit,
                      CspProblem& problem, CspReadError& error);

// What a problem may need by default: three quarters of the physical memory.
unsigned long long default_load_memory_limit();

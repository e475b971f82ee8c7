#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/csp_problem.h"

// Writes the header (domains and reserved zeros), the sections in the order matrices,
// pairs, illegal, at-most, at-least, linear, all-different, element, min/max, and the end code
// 9999. A matrix whose first variable is 9000 or more is written transposed, or as 9000 records
// when both are.
void write_csp(std::ostream& out, const CspProblem& p);

// Reads a CSP file as the network does (read_csp_problem), with its messages: false with
// "source:line: reason" on a file outside the format.
bool read_csp_text(std::istream& in, const std::string& source, CspProblem& p, std::string& error);

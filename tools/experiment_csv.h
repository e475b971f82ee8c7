#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/experiment.h"

// The runs of an experiment as comma-separated values: a header row, then one row per run.
// Columns: file, model, seed, solved, cycles, flips, local_minima, energy, violated, seconds,
// evolved_limit (1 when the evolved-node limits stopped the run).
void write_csv(std::ostream& out, const std::vector<RunRecord>& runs);

// A field quoted when it holds a comma, a quote or a line break (quotes doubled).
std::string csv_field(const std::string& text);

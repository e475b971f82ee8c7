#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/experiment.h"

// The runs of an experiment as comma-separated values: a header row, then one row per run.
// Columns: file, model, seed, solved, cycles, flips, local_minima, energy, violated, seconds,
// evolved_limit (1 when the evolved-node limits stopped the run); with restarts also
// restarts and total_cycles; from a slice of the runs (--shard) also run, the run's place in
// the whole experiment, so that merged slices take their single-run order again.
struct CsvColumns {
    bool restarts = false;
    bool run = false;
    bool operator==(const CsvColumns& o) const { return restarts == o.restarts && run == o.run; }
};
void write_csv(std::ostream& out, const std::vector<RunRecord>& runs, CsvColumns columns = {});

// The header row (without line break) of those columns.
std::string csv_header(CsvColumns columns);

// A field quoted when it holds a comma, a quote or a line break (quotes doubled).
std::string csv_field(const std::string& text);

// Reads a CSV file that write_csv wrote. False after setting error to "path:line: reason".
struct CsvTable {
    CsvColumns columns;
    std::vector<RunRecord> runs;
    std::vector<unsigned long> lines; // the line of each run
};
bool read_csv(const std::string& path, CsvTable& table, std::string& error);

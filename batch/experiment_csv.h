#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "batch/experiment.h"

// The runs of an experiment as comma-separated values: a header row, then one row per run.
// Columns: file, model, seed, solved, cycles, flips, local_minima, energy, violated, seconds,
// evolved_limit (1 when the evolved-node limits stopped the run); with restarts also
// restarts and total_cycles; from a slice of the runs (--shard) also run, the run's place in
// the whole experiment, so that merged slices take their single-run order again; when a run
// was cut short, also stopped: "time-limit" (the time limit ended it), "crashed" (its worker
// died or was killed before the run's end: its numbers are zero), or empty.
struct CsvColumns {
    bool restarts = false;
    bool run = false;
    bool stopped = false;
    // Same runs' columns: the stopped column only says whether a run was cut short.
    bool operator==(const CsvColumns& o) const { return restarts == o.restarts && run == o.run; }
};
// The stopped column is written when columns ask for it or a run was cut short. A partial
// CSV (the command was interrupted) ends with a line "# partial: " and why.
void write_csv(std::ostream& out, const std::vector<RunRecord>& runs, CsvColumns columns = {},
               const std::string& partial = "");

// The header row (without line break) of those columns.
std::string csv_header(CsvColumns columns);

// A field quoted when it holds a comma, a quote or a line break (quotes doubled).
std::string csv_field(const std::string& text);

// Reads a CSV file that write_csv wrote. False after setting error to "path:line: reason".
struct CsvTable {
    CsvColumns columns;
    std::vector<RunRecord> runs;
    std::vector<unsigned long> lines; // the line of each run
    std::string partial;              // why the CSV is partial, else empty
};
bool read_csv(const std::string& path, CsvTable& table, std::string& error);

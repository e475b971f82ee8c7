#pragma once
#include <string>
#include <vector>

#include "batch/experiment_csv.h"

// CSV files written by separate vorix-batch commands (slices of one experiment, or the same
// experiment on other machines) put together as if one command had made all the runs.
// Rows carrying the run column (from --shard) take the order of the run numbers; others the
// order file (as first met), model (as --model all runs them), seed. A run met twice, or
// files with different columns, are refused (the stopped column may differ: a file without it,
// older ones too, has no run cut short). The merged runs lose the run column.
// Runs that may be missing are warned about: a partial file (an interrupted command), and
// run numbers with gaps (a slice not given).
bool merge_csv_files(const std::vector<std::string>& paths, CsvTable& merged, std::string& error,
                     std::vector<std::string>* warnings = nullptr);

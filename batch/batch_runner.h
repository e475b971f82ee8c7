// The runs of a vorix-batch command: in this process one after the other, on worker
// processes at once (--jobs), or as a race per file (--race).
#pragma once
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_report.h"
#include "batch/deadline.h"
#include "batch/experiment.h"

struct BatchOutcome {
    int status = 0;              // 0, or 1 (a run failed) or 2 (a file unread) as the exit status
    bool finish_now = false;     // the command ends with status: no summary, CSV or plot
    std::vector<RunRecord> runs; // the runs made, in the order of the command (experiments)
    std::string stopped;         // where a stop signal ended the work, else empty
    bool time_up = false;        // the time limit left runs unmade
    unsigned long made = 0;      // runs whose line was printed
    unsigned long planned = 0;   // runs the command asked for
};

// Runs the command's runs, printing a line per run as it goes (or the winner per file).
// The report was prepared; it is started and closed here.
BatchOutcome run_batch(const Options& options, ReportFile& report, const Deadline& deadline);

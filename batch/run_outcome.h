#pragma once
#include <string>

#include "batch/experiment.h"

// What a run gives back, as a worker process sends it to vorix-batch over a pipe.
struct RunOutcome {
    RunRecord record;          // file and model are the caller's; the rest the run's
    std::string labels;        // labels_text at the end of the run
    std::string messages;      // what the engine wrote to standard error during the run
    std::string scratch_error; // why the run's report records could not be kept, else empty
};

// The outcome as bytes, and back; decode is false for bytes that are not a whole outcome
// (a worker that died while sending).
std::string encode_outcome(const RunOutcome& outcome);
bool decode_outcome(const std::string& bytes, RunOutcome& outcome);

// One generation of a random CSP file, run in slices so that a window stays responsive and
// a long run can show its progress and be stopped. Shared by the window and mkprob-batch.
//
// The writers run in the fixed order header, binary, illegal, at most, at least, end, with
// the same draws as the whole-file writers; the file appears under its name only when all of
// it was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "generator/parameters.h"

// The file name buffer of the generator window holds 40 characters, its end mark included.
constexpr std::size_t window_filename_limit = 39;
// Why the window refuses a file name (longer than its buffer holds), or "" when it takes it.
std::string window_filename_refusal(const std::string& filename);

// "CSPFiles/temp.csp" when the directory CSPFiles can be opened here, else "temp.csp".
std::string default_output_name();

struct GenerationOptions {
    bool seeded = false; // seed every generator with `seed` instead of the clock
    unsigned long seed = 0;
    bool window_name_limit = false; // refuse names longer than the window's buffer holds
};

enum class JobState {
    NotStarted,
    Refused, // the parameters or the name did not pass; nothing was opened
    Running,
    Done,      // the file is in place
    Failed,    // it could not be opened or written; the target is as it was
    Cancelled, // stopped on request; the target is as it was
};

// How far a generation is. The work is counted in the units of the slices' budget, inside
// every piece of the file too (a matrix, the records of one combination, the header), so the
// share moves with every slice however large the piece; the illegal records are weighed by
// their expected number, the rest exactly.
struct GenerationProgress {
    double done = 0;                     // work units finished
    double total = 0;                    // work units of the whole generation
    std::uint64_t combinations_done = 0; // combinations the illegal generator has visited
    double combinations_total = 0;       // combinations it will visit

    double share() const; // done / total, from 0 to 1
};

struct RecordCounts {
    std::uint64_t binary = 0;  // pairs of variables given a matrix
    std::uint64_t illegal = 0; // 9050 records
    std::uint64_t atmost = 0;  // 9010 records
    std::uint64_t atleast = 0; // 9020 records
};

class GenerationJob {
  public:
    GenerationJob(GeneratorParameters parameters, GenerationOptions options = {});
    ~GenerationJob(); // an unfinished generation is abandoned
    GenerationJob(const GenerationJob&) = delete;
    GenerationJob& operator=(const GenerationJob&) = delete;

    // Starting: checks the parameters and the name, opens the file; false with message()
    bool start();

    // Running: step does about `budget` units of work (draws and numbers written) and
    // returns true while work remains; run does it all; cancel stops and removes the file.
    bool step(std::uint64_t budget);
    bool run();
    void cancel();

    // Progress and outcome
    JobState state() const { return state_; }
    GenerationProgress progress() const; // zero once stopped or failed
    const std::string& message() const { return message_; }
    const std::string& reason() const { return reason_; } // the system's reason of a failure
    const RecordCounts& records() const { return records_; }
    std::uint64_t bytes() const;
    const std::string& filename() const { return parameters_.filename; }

  private:
    struct Phases;
    void fail(std::string text);
    bool advance(std::uint64_t budget);
    bool finish();

    GeneratorParameters parameters_;
    GenerationOptions options_;
    JobState state_ = JobState::NotStarted;
    std::string message_;
    std::string reason_;
    RecordCounts records_;
    std::uint64_t bytes_written_ = 0; // size of the finished file
    std::unique_ptr<Phases> phases_;  // the writers' progress and the open file
};

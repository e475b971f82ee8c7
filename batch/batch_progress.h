// The progress count of vorix-batch.
#pragma once
#include <unistd.h>

#include <cstdio>

// "runs done of total" on one terminal line, only when someone watches stderr.
class Progress {
  public:
    Progress(unsigned long total, bool on) : total_(total), on_(on && isatty(STDERR_FILENO)) {}
    void step() {
        ++done_;
        if (on_) std::fprintf(stderr, "\rvorix-batch: %lu of %lu runs", done_, total_);
    }
    void end() {
        if (on_ && done_) std::fputc('\n', stderr);
        on_ = false;
    }
    ~Progress() { end(); }

  private:
    unsigned long done_ = 0, total_; // runs made, runs planned
    bool on_;                        // stderr is a terminal and this is an experiment
};

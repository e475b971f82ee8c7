// SPDX-License-Identifier: MIT
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// A MiniZinc model (with an optional data file) flattened into FlatZinc by the minizinc
// program, with the vorix solver library, into a private temporary folder that goes with the
// object. minizinc runs as a child process started from an argument vector (no shell), in a
// process group of its own, its output capped by size and its run by time; it can be
// cancelled at any moment. Nothing here waits: the caller polls.
class MiniZincFlattening {
  public:
    enum class State { Running, Done, Failed };

    // The largest flattened model written, and how much of minizinc's messages is kept.
    static constexpr unsigned long long MAX_FZN_BYTES = 1ull << 30;
    static constexpr std::size_t MAX_MESSAGE_BYTES = 16 * 1024;

    MiniZincFlattening() = default;
    ~MiniZincFlattening(); // a minizinc still running is killed; the folder is removed
    MiniZincFlattening(const MiniZincFlattening&) = delete;
    MiniZincFlattening& operator=(const MiniZincFlattening&) = delete;

    // Starts minizinc on `model` (and `data` when not empty). `solver_dirs` are folders of
    // solver configurations put before MZN_SOLVER_PATH (those that exist). False with the
    // reason: no minizinc on the PATH ("... needs the minizinc program ..."), no folder, no
    // process.
    bool start(const std::string& model, const std::string& data,
               const std::vector<std::string>& solver_dirs, std::chrono::seconds time_limit);

    // Reads what minizinc said, and whether it ended; Failed also after the time limit (the
    // process is then killed).
    State poll();
    void cancel(); // kills minizinc: Failed, "cancelled"

    State state() const { return state_; }
    const std::string& fzn_path() const { return fzn_path_; } // when Done
    const std::string& ozn_path() const { return ozn_path_; } // when Done: the output model
    const std::string& error() const { return error_; }       // when Failed: why, in one line

    // The minizinc program on the PATH, or empty.
    static std::string find_minizinc();

  private:
    void finish(int status);
    void keep_output(const char* bytes, std::size_t size);
    void stop_child();

    pid_t pid_ = -1;
    int output_fd_ = -1; // minizinc's stdout and stderr
    std::string dir_, fzn_path_, ozn_path_, output_, error_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::seconds time_limit_{0};
    State state_ = State::Failed;
};

// minizinc's messages in one line for a notice: blank runs collapsed, at most `width` bytes.
std::string one_line_message(const std::string& text, std::size_t width);

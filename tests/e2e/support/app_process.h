// A program under test, started as a separate process in a working directory of its own that
// holds the data the programs read (help texts, the manual and the sample problems in
// CSPFiles), with VORIX_TRACE pointing at a trace file in that directory.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// A fresh temporary working directory filled from the source tree; removed when it goes.
class WorkDir {
  public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_; // absolute, without a trailing "/"
};

class AppProcess {
  public:
    // Starts `program` in `directory`; the trace goes to directory/trace.log.
    AppProcess(const std::string& program, const std::string& directory,
               const std::vector<std::string>& arguments = {});
    ~AppProcess(); // a program still running is killed
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Exit status once the program has ended by itself; -1 while running or after a signal.
    bool wait_exit(double seconds);
    bool running();
    int exit_status() const { return status_; }

    // Trace lines ("notice: VORIX | Problem Solved"), all of them since the start.
    std::vector<std::string> trace() const;
    // Waits for a trace line that equals `line`, after the first `from` lines.
    bool wait_trace(const std::string& line, size_t from = 0, double seconds = 20) const;
    // Waits for a line that starts with `prefix`; returns it, or "" on time-out.
    std::string wait_trace_prefix(const std::string& prefix, size_t from = 0,
                                  double seconds = 20) const;
    size_t trace_size() const { return trace().size(); }

  private:
    pid_t pid_ = -1;         // the child, or -1 once it has been reaped
    int status_ = -1;        // exit status, when it exited normally
    std::string trace_path_; // VORIX_TRACE of the child
};

} // namespace e2e

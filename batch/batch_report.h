// The report file of vorix-batch.
#pragma once
#include <string>

class VORIX;

// The report file. It grows while the runs go: the engine appends a record per cycle, so a
// long run can be watched (tail -f) and an interrupted or failed run keeps every record
// written before it, and the engine's header names the file itself. A temporary file renamed
// at the end would give none of this, so the report is written in place under an exclusive
// lock (flock) taken before anything in it changes: a second vorix-batch given the same report
// is refused instead of writing into it. The old content is replaced only when the first run
// starts, so a command whose inputs all fail to load leaves it as it was. A report that
// could not be written in full is cut after its last complete record.
class ReportFile {
  public:
    ~ReportFile() { release(); }

    // Checks the path, opens it without waiting and locks it; false after saying why.
    bool prepare(const char* path);
    // The engine opens (empties) it and writes its header; then every cycle is recorded.
    bool start(VORIX& network);
    // The last line of an interrupted report.
    void note(VORIX& network, const std::string& line);
    // Runs made by worker processes record into files of their own (see worker_copy); their
    // records join the report in the order of the runs. False, with why set, when the file
    // could not be read; a report that could not be written shows at close.
    bool append(VORIX& network, const std::string& worker_file, std::string& why);
    // A run's records are lost (its scratch file could not be written or read): nothing more
    // joins the report, which ends after the records before them with a line saying why,
    // and close gives the status 2.
    void cut(VORIX& network, const std::string& why);
    bool is_cut() const { return cut_; }
    // In a worker process: the engine's records go to worker_file instead of the report.
    static bool worker_copy(VORIX& network, const std::string& worker_file);
    bool on() const { return path_ != nullptr; }
    // The engine closes it; the status becomes 2 when it could not be written in full.
    int close(VORIX& network, int status);

  private:
    void release();
    void cut_after_last_record();
    void cut_at(long long at, const std::string& line);

    const char* path_ = nullptr;
    int lock_fd_ = -1;      // the lock, on the report itself
    bool regular_ = false;  // a regular file (else a device such as /dev/null)
    bool created_ = false;  // made by prepare: removed again when no run started
    bool started_ = false;  // the engine has opened it
    bool cut_ = false;      // cut() was called
    long long cut_at_ = -1; // where it ends then (-1: after the last complete record)
    std::string cut_why_;   // why
};

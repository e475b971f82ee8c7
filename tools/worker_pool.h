#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Worker processes for runs made at once. A worker is forked when a run needs one, after the
// problem was loaded, so it shares the loaded network copy-on-write and changes nothing of
// its parent's; it then takes run after run over a pipe and sends each result back over
// another, until its pipe is closed. A worker that crashes or is killed takes only the run
// it was making with it: the parent sees its pipe end early and the signal that ended it.
class WorkerPool {
  public:
    // What a worker does with a run: the bytes it sends back. Called in the worker.
    using Work = std::function<std::string(std::size_t task)>;

    struct Finished {
        std::size_t task = 0;  // the number give() was given
        bool complete = false; // the whole result arrived
        int signal = 0;        // the signal that ended the worker before it was sent, or 0
        int exit_status = 0;   // else the status the worker ended with
        std::string bytes;     // the result
    };

    WorkerPool(unsigned workers, Work work) : workers_(workers ? workers : 1), work_(work) {}
    ~WorkerPool(); // workers still running are killed and reaped
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    bool idle() const; // no run under way
    // A worker could take a run now: one is free, or fewer than `workers` are alive.
    bool has_room() const;
    // Hands the run to a free worker, or forks one; false (errno set) when none could be made.
    bool give(std::size_t task);
    // What the workers were forked from changes (another file is loaded): those alive end
    // once their run is sent, and runs go to workers forked from now on.
    void retire_all();

    // Waits at most timeout_ms for results, collecting those that arrived and the runs of
    // workers that died; returns early when a signal arrives.
    std::vector<Finished> wait(int timeout_ms);

    // Sends a signal to every worker.
    void signal_all(int signal);
    // Kills every worker at once (a race is won); their results are lost.
    void kill_all();

    // One worker per core when asked for 0.
    static unsigned cores();

  private:
    struct Worker {
        pid_t pid = -1;
        int tasks = -1;   // write end of the runs' pipe; -1 once retired
        int results = -1; // read end of the results' pipe
        bool busy = false;
        std::size_t task = 0; // the run under way when busy
        std::string bytes;    // result bytes not yet whole
    };
    bool fork_worker();
    void end(Worker& w, std::vector<Finished>* report);
    static void serve(int tasks, int results, const Work& work); // the worker's loop

    unsigned workers_;
    Work work_;
    std::vector<Worker> alive_;
};

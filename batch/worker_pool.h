#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Worker processes for runs made at once. A worker is forked when a run needs one, after the
// problem was loaded, so it shares the loaded network copy-on-write and changes nothing of
// its parent's; it then takes run after run over a pipe and sends each result back over
// another, until its pipe is closed. A worker that crashes or is killed takes only the run
// it was making with it: the parent sees its pipe end early and the signal that ended it.
//
// More runs than cores can share the cores in turns (set_turns): the workers beyond the
// cores wait stopped (SIGSTOP), and every slice of time the ones that ran longest give way
// to the ones that waited longest (SIGCONT). A stopped process computes nothing, so a run
// made in turns makes the same draws as the run made alone.
class WorkerPool {
  public:
    using Clock = std::chrono::steady_clock;
    // What a worker does with a run: the bytes it sends back. Called in the worker.
    using Work = std::function<std::string(std::size_t task)>;

    struct Finished {
        std::size_t task = 0;  // the number give() was given
        bool complete = false; // the whole result arrived
        int signal = 0;        // the signal that ended the worker before it was sent, or 0
        int exit_status = 0;   // else the status the worker ended with
        bool killed = false;   // ended by kill_busy: it did not stop when asked
        std::string bytes;     // the result
    };

    WorkerPool(unsigned workers, Work work) : workers_(workers ? workers : 1), work_(work) {}
    ~WorkerPool(); // workers still running are killed and reaped
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    bool idle() const;     // no run under way
    unsigned busy() const; // runs under way
    // A worker could take a run now: one is free, or fewer than `workers` are alive.
    bool has_room() const;
    // Hands the run to a free worker, or forks one; false (errno set) when none could be made.
    // Under turns, the run keeps a core of its own until its worker has used `own_core` of
    // processor time (none by default).
    bool give(std::size_t task, std::chrono::milliseconds own_core = {});
    // What the workers were forked from changes (another file is loaded): those alive end
    // once their run is sent, and runs go to workers forked from now on.
    void retire_all();

    // At most `running` busy workers run at once, each for `slice` before it gives way to
    // one that waits; 0 (the default): all run.
    void set_turns(unsigned running, Clock::duration slice);
    // Stops and continues workers as their turns ask (cheap when nothing changes); true
    // while some wait for their turn.
    bool take_turns();

    // Waits at most timeout_ms for results, collecting those that arrived and the runs of
    // workers that died; returns early when a signal arrives. Turns are taken first.
    std::vector<Finished> wait(int timeout_ms);

    // Sends a signal to every worker, and continues the stopped ones so they see it; turns
    // end from here on.
    void signal_all(int signal);
    // Continues every worker, stopped by the turns or by anyone else, and ends the turns:
    // runs asked to end (a stop signal, a time limit) must be able to.
    void continue_all();
    // Kills the workers still making a run; wait() reports their runs with killed set.
    void kill_busy();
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
        bool stopped = false;                 // stopped by the turns
        bool killed = false;                  // killed by kill_busy
        unsigned long turn = 0;               // smaller: its turn comes sooner
        std::chrono::milliseconds own_core{}; // processor time it runs without waiting its turn
        bool on_own_core(long ticks_per_second) const;
        std::size_t task = 0; // the run under way when busy
        std::string bytes;    // result bytes not yet whole
    };
    bool fork_worker();
    void end(Worker& w, std::vector<Finished>* report);
    static void serve(int tasks, int results, const Work& work); // the worker's loop

    unsigned workers_;
    Work work_;
    std::vector<Worker> alive_;
    unsigned running_ = 0;          // workers that run at once under turns; 0: no turns
    Clock::duration slice_{};       // a turn's length
    Clock::time_point slice_end_{}; // when the running workers give way next
    unsigned long turns_given_ = 0; // the last turn number handed out
};

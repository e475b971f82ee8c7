#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Worker processes for runs made at once. Each run is a child forked when it starts, after
// the problem was loaded, so it shares the loaded network copy-on-write and changes nothing
// of its parent's; it sends its result back over a pipe and ends. A child that crashes or is
// killed takes only its own run with it: the parent sees the pipe end early and the signal
// that ended the child.
class WorkerPool {
  public:
    struct Finished {
        std::size_t task = 0;  // the number start() was given
        bool complete = false; // the child ended normally after sending everything
        int signal = 0;        // the signal that ended the child, or 0
        std::string bytes;     // what the child sent
    };

    explicit WorkerPool(unsigned workers) : workers_(workers ? workers : 1) {}
    ~WorkerPool(); // children still running are killed and reaped
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    bool idle() const { return children_.empty(); }
    bool has_room() const { return children_.size() < workers_; }

    // Forks a child that returns work()'s bytes and ends; false (errno set) when no child
    // could be made. The child ends with _exit: it flushes nothing of its parent's.
    bool start(std::size_t task, const std::function<std::string()>& work);

    // Waits at most timeout_ms for children to end, collecting those that did; returns early
    // when a signal arrives.
    std::vector<Finished> wait(int timeout_ms);

    // Sends a signal to every running child.
    void signal_all(int signal);
    // Kills one task's child at once (a race's loser), or every child; their results are lost.
    void kill(std::size_t task);
    void kill_all();

    // One worker per core when asked for 0.
    static unsigned cores();

  private:
    struct Child {
        pid_t pid;
        int fd; // read end of its pipe
        std::size_t task;
        std::string bytes;
        bool eof = false;
    };
    void reap(Child& child, Finished& finished);

    unsigned workers_;
    std::vector<Child> children_;
};

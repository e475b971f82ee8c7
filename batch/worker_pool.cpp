#include "batch/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <algorithm>

// Both pipes carry frames: a 64-bit length, then that many bytes (a run's number is a frame
// of 8 bytes).
namespace {

// Moves size bytes with read or write, again after a signal; false at the end of the pipe or
// on an error.
template <typename Byte, typename Call>
bool transfer_all(int fd, Byte* at, std::size_t size, Call call) {
    while (size > 0) {
        const ssize_t n = call(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(int fd, const void* data, std::size_t size) {
    return transfer_all(fd, static_cast<const char*>(data), size, ::write);
}

bool read_all(int fd, void* data, std::size_t size) {
    return transfer_all(fd, static_cast<char*>(data), size, ::read);
}

bool write_frame(int fd, const std::string& bytes) {
    const std::uint64_t size = bytes.size();
    return write_all(fd, &size, sizeof size) && write_all(fd, bytes.data(), bytes.size());
}

} // namespace

WorkerPool::~WorkerPool() {
    kill_all();
}

unsigned WorkerPool::cores() {
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1;
}

bool WorkerPool::idle() const {
    for (const Worker& w : alive_)
        if (w.busy) return false;
    return true;
}

unsigned WorkerPool::busy() const {
    unsigned n = 0;
    for (const Worker& w : alive_)
        n += w.busy ? 1 : 0;
    return n;
}

bool WorkerPool::has_room() const {
    if (alive_.size() < workers_) return true;
    for (const Worker& w : alive_)
        if (!w.busy && w.tasks >= 0) return true;
    return false;
}

void WorkerPool::serve(int tasks, int results, const Work& work) {
    for (;;) {
        std::uint64_t size = 0, task = 0;
        if (!read_all(tasks, &size, sizeof size) || size != sizeof task ||
            !read_all(tasks, &task, sizeof task))
            ::_exit(0); // the pipe was closed: no more runs
        std::string result;
        try {
            result = work(static_cast<std::size_t>(task));
        } catch (...) { // out of memory: this run is lost, nothing of the parent's is touched
            ::_exit(5);
        }
        if (!write_frame(results, result)) ::_exit(3);
    }
}

bool WorkerPool::fork_worker() {
    int tasks[2], results[2];
    if (::pipe2(tasks, O_CLOEXEC) != 0) return false;
    if (::pipe2(results, O_CLOEXEC) != 0) {
        ::close(tasks[0]);
        ::close(tasks[1]);
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int saved = errno;
        for (int fd : {tasks[0], tasks[1], results[0], results[1]})
            ::close(fd);
        errno = saved;
        return false;
    }
    if (pid == 0) {
        // A worker never outlives vorix-batch, even one killed without a word.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(4);
        ::close(tasks[1]);
        ::close(results[0]);
        for (const Worker& other : alive_) { // the other workers' pipes are not this one's
            if (other.tasks >= 0) ::close(other.tasks);
            ::close(other.results);
        }
        serve(tasks[0], results[1], work_);
    }
    ::close(tasks[0]);
    ::close(results[1]);
    Worker w;
    w.pid = pid;
    w.tasks = tasks[1];
    w.results = results[0];
    alive_.push_back(w);
    return true;
}

bool WorkerPool::give(std::size_t task, std::chrono::milliseconds own_core) {
    Worker* free = nullptr;
    for (Worker& w : alive_)
        if (!w.busy && w.tasks >= 0) free = &w;
    if (!free) {
        if (!fork_worker()) return false;
        free = &alive_.back();
    }
    const std::uint64_t size = sizeof(std::uint64_t), number = task;
    std::string frame(reinterpret_cast<const char*>(&size), sizeof size);
    frame.append(reinterpret_cast<const char*>(&number), sizeof number);
    free->busy = true;
    free->task = task;
    free->turn = ++turns_given_; // a new run waits behind those that waited already
    // counted from the worker's start: a race forks its workers anew
    free->own_core = own_core;
    // A worker that died meanwhile shows at the next wait, with this run as its run.
    const sighandler_t old = std::signal(SIGPIPE, SIG_IGN);
    (void)write_all(free->tasks, frame.data(), frame.size());
    std::signal(SIGPIPE, old);
    return true;
}

void WorkerPool::retire_all() {
    for (Worker& w : alive_)
        if (w.tasks >= 0) {
            ::close(w.tasks);
            w.tasks = -1;
        }
}

void WorkerPool::set_turns(unsigned running, Clock::duration slice) {
    running_ = running;
    slice_ = slice;
    slice_end_ = Clock::now() + slice;
}

// True while the worker has used less processor time than its own core allows.
bool WorkerPool::Worker::on_own_core(long ticks_per_second) const {
    if (own_core.count() <= 0 || ticks_per_second <= 0) return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char text[1024];
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    // after the command name in parentheses: state, then 10 fields before utime and stime
    const char* at = std::strrchr(text, ')');
    unsigned long long user = 0, system = 0;
    if (!at || std::sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                           &system) != 2)
        return false;
    const long long used_ms = static_cast<long long>((user + system) * 1000 / ticks_per_second);
    return used_ms < own_core.count();
}

bool WorkerPool::take_turns() {
    if (!running_) return false;
    const Clock::time_point now = Clock::now();
    std::vector<Worker*> busy;
    unsigned running = running_;
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    for (Worker& w : alive_) {
        if (!w.busy || w.killed) continue;
        if (running > 1 && w.on_own_core(ticks)) { // runs on, and takes a core from the turns
            --running;
            if (w.stopped && ::kill(w.pid, SIGCONT) == 0) w.stopped = false;
            continue;
        }
        busy.push_back(&w);
    }
    auto by_turn = [](const Worker* a, const Worker* b) { return a->turn < b->turn; };
    std::sort(busy.begin(), busy.end(), by_turn);
    if (busy.size() <= running) {
        for (Worker* w : busy)
            if (w->stopped && ::kill(w->pid, SIGCONT) == 0) w->stopped = false;
        return false;
    }
    if (now >= slice_end_) { // those that ran give way, in their order
        for (Worker* w : busy)
            if (!w->stopped) w->turn = ++turns_given_;
        std::sort(busy.begin(), busy.end(), by_turn);
        slice_end_ = now + slice_;
    }
    // Stopped first, then continued: never more running at once than asked.
    for (std::size_t i = running; i < busy.size(); ++i)
        if (!busy[i]->stopped && ::kill(busy[i]->pid, SIGSTOP) == 0) busy[i]->stopped = true;
    for (std::size_t i = 0; i < running; ++i)
        if (busy[i]->stopped && ::kill(busy[i]->pid, SIGCONT) == 0) busy[i]->stopped = false;
    return true;
}

std::vector<WorkerPool::Finished> WorkerPool::wait(int timeout_ms) {
    if (take_turns()) { // back when the turn ends
        const auto slice_left =
            std::chrono::duration_cast<std::chrono::milliseconds>(slice_end_ - Clock::now())
                .count();
        timeout_ms = static_cast<int>(std::max<long long>(
            1, std::min<long long>(timeout_ms, static_cast<long long>(slice_left))));
    }
    std::vector<Finished> done;
    std::vector<pollfd> fds;
    for (const Worker& w : alive_)
        fds.push_back(pollfd{w.results, POLLIN, 0});
    if (fds.empty() || ::poll(fds.data(), fds.size(), timeout_ms) <= 0) return done;
    std::vector<bool> ended(alive_.size(), false);
    char buffer[1 << 16];
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Worker& w = alive_[i];
        const ssize_t n = ::read(w.results, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended[i] = true;
            continue;
        }
        w.bytes.append(buffer, static_cast<std::size_t>(n));
        std::uint64_t size = 0;
        if (w.bytes.size() < sizeof size) continue;
        std::memcpy(&size, w.bytes.data(), sizeof size);
        if (w.bytes.size() - sizeof size < size) continue;
        Finished f;
        f.task = w.task;
        f.complete = w.busy;
        f.bytes = w.bytes.substr(sizeof size, static_cast<std::size_t>(size));
        w.bytes.erase(0, sizeof size + static_cast<std::size_t>(size));
        w.busy = false;
        if (w.stopped && ::kill(w.pid, SIGCONT) == 0) w.stopped = false; // idle: it waits anyway
        done.push_back(std::move(f));
    }
    for (std::size_t i = alive_.size(); i-- > 0;)
        if (ended[i]) {
            end(alive_[i], &done);
            alive_.erase(alive_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    return done;
}

// Reaps a worker whose results' pipe ended; a run it was making is reported lost.
void WorkerPool::end(Worker& w, std::vector<Finished>* report) {
    if (w.tasks >= 0) ::close(w.tasks);
    ::close(w.results);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!w.busy || !report) return;
    Finished f;
    f.task = w.task;
    f.killed = w.killed;
    f.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    f.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    report->push_back(std::move(f));
}

void WorkerPool::signal_all(int signal) {
    for (const Worker& w : alive_)
        ::kill(w.pid, signal);
    continue_all();
}

void WorkerPool::continue_all() {
    running_ = 0;
    for (Worker& w : alive_) {
        ::kill(w.pid, SIGCONT);
        w.stopped = false;
    }
}

void WorkerPool::kill_busy() {
    for (Worker& w : alive_)
        if (w.busy && !w.killed) {
            ::kill(w.pid, SIGKILL);
            w.killed = true;
        }
}

void WorkerPool::kill_all() {
    for (Worker& w : alive_) {
        ::kill(w.pid, SIGKILL);
        end(w, nullptr);
    }
    alive_.clear();
}

/*
 * Runs each task in a forked child and brings its result back as bytes through a pipe. The child
 * computes, writes and exits, while the parent keeps the pipe's read end in children_. wait has to
 * be called repeatedly: it gathers partial output and hands a task over once its pipe reaches end
 * of file. Finished and killed children alike go through reap, which closes the pipe and collects
 * the exit status.
 */
#include "tools/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

bool write_all(int fd, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

WorkerPool::~WorkerPool() {
    kill_all();
}

unsigned WorkerPool::cores() {
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1;
}

bool WorkerPool::start(std::size_t task, const std::function<std::string()>& work) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int saved = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        errno = saved;
        return false;
    }
    if (pid == 0) {
        // A worker never outlives vorix-batch, even one killed without a word.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, and then no death signal would come;
        // a changed parent pid reveals that.
        if (::getppid() != parent) ::_exit(4);
        ::close(ends[0]);
        // Fork copied the read ends of the earlier children's pipes, and O_CLOEXEC closes nothing
        // without an exec. Left open here, they would hide from a sibling that the parent had
        // closed its end.
        for (const Child& other : children_)
            ::close(other.fd);
        const std::string bytes = work();
        ::_exit(write_all(ends[1], bytes) ? 0 : 3);
    }
    ::close(ends[1]);
    children_.push_back(Child{pid, ends[0], task, {}, false});
    return true;
}

std::vector<WorkerPool::Finished> WorkerPool::wait(int timeout_ms) {
    std::vector<Finished> done;
    std::vector<pollfd> fds;
    for (const Child& c : children_)
        fds.push_back(pollfd{c.fd, POLLIN, 0});
    if (fds.empty()) return done;
    if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return done; // time up, or a signal
    char buffer[1 << 16];
    // fds[i] matches children_[i] only while nothing is erased, so removal waits for the second
    // loop. Each pass reads at most 65536 bytes per child: a result of 150000 bytes takes at least
    // three reads, then one returning 0 to set eof.
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Child& c = children_[i];
        const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
        if (n > 0)
            c.bytes.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            c.eof = true;
    }
    for (std::size_t i = 0; i < children_.size();) {
        if (!children_[i].eof) {
            ++i;
            continue;
        }
        Finished f;
        reap(children_[i], f);
        done.push_back(std::move(f));
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return done;
}

void WorkerPool::reap(Child& child, Finished& finished) {
    ::close(child.fd);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    finished.task = child.task;
    // The child exits with 0 after a full write and with 3 after a failed one, so partial bytes
    // are not reported as complete.
    finished.complete = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    finished.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    finished.bytes = std::move(child.bytes);
}

void WorkerPool::signal_all(int signal) {
    for (const Child& c : children_)
        ::kill(c.pid, signal);
}

void WorkerPool::kill(std::size_t task) {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].task == task) {
            ::kill(children_[i].pid, SIGKILL);
            Finished lost;
            reap(children_[i], lost);
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void WorkerPool::kill_all() {
    for (Child& c : children_) {
        ::kill(c.pid, SIGKILL);
        Finished lost;
        reap(c, lost);
    }
    children_.clear();
}

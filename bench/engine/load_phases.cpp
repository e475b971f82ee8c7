// SPDX-License-Identifier: MIT
// Where the time before the first cycle goes: for each CSP file, the load (read and build),
// initiate, the first cycle and the release, best of a few rounds, and the load's MB/s. The
// times are the process's processor time (user and system), which other work on a shared
// machine does not inflate as it does the wall time.
//
// With --fork, each round also forks a worker after the load, as a race does: the worker
// initiates and runs one cycle, and reports the processor time that took and the memory it
// made its own (private dirty pages, copied on write from the loaded network or new).
//
//   load-phases [--rounds R] [--fork] FILE...
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/vorix.h"

namespace {

double processor_seconds() {
    timespec t;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Kilobytes of the process's private dirty pages.
long private_dirty_kb() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    long kb = 0;
    while (rollup >> key)
        if (key == "Private_Dirty:" && rollup >> kb) return kb;
    return -1;
}

struct WorkerCost {
    double seconds = 0; // initiate and the first cycle
    long dirty_kb = 0;  // private dirty memory after them
};

// Forks a worker on the loaded network, as a race does, and waits for its figures.
WorkerCost fork_worker(VORIX& net) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        const long before = private_dirty_kb();
        const double t = processor_seconds();
        net.random.seed(2);
        net.initiate();
        net.iteration();
        WorkerCost cost{processor_seconds() - t, private_dirty_kb() - before};
        if (::write(pipe_ends[1], &cost, sizeof cost) != sizeof cost) ::_exit(1);
        ::_exit(0);
    }
    WorkerCost cost;
    if (::read(pipe_ends[0], &cost, sizeof cost) != sizeof cost) std::abort();
    ::waitpid(child, nullptr, 0);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return cost;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 3, first = 1;
    bool fork_workers = false;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--rounds") == 0 && first + 1 < argc)
            rounds = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--fork") == 0)
            fork_workers = true;
    }
    std::printf("%-24s %9s %8s %9s %8s %9s %9s %8s", "file", "MB", "nodes", "load s", "MB/s",
                "initiate", "cycle 1", "clear");
    if (fork_workers) std::printf(" %9s %10s", "worker s", "worker MB");
    std::printf("\n");
    for (int f = first; f < argc; ++f) {
        struct stat status;
        if (::stat(argv[f], &status) != 0) {
            std::perror(argv[f]);
            return 2;
        }
        double best[4] = {1e9, 1e9, 1e9, 1e9};
        WorkerCost worker{1e9, 0};
        unsigned nodes = 0;
        for (int r = 0; r < rounds; ++r) {
            VORIX net;
            double t = processor_seconds();
            if (!net.read_file(argv[f])) return 2;
            double phase[4];
            phase[0] = processor_seconds() - t;
            if (fork_workers) {
                const WorkerCost cost = fork_worker(net);
                if (cost.seconds < worker.seconds) worker = cost;
            }
            t = processor_seconds();
            net.random.seed(1);
            net.initiate();
            phase[1] = processor_seconds() - t;
            t = processor_seconds();
            net.iteration();
            phase[2] = processor_seconds() - t;
            nodes = net.num_constraints;
            t = processor_seconds();
            net.clear_csp();
            phase[3] = processor_seconds() - t;
            for (int p = 0; p < 4; ++p)
                best[p] = phase[p] < best[p] ? phase[p] : best[p];
        }
        const double mb = static_cast<double>(status.st_size) / 1e6;
        const char* name = std::strrchr(argv[f], '/');
        std::printf("%-24s %9.2f %8u %9.4f %8.0f %9.4f %9.4f %8.4f", name ? name + 1 : argv[f], mb,
                    nodes, best[0], mb / best[0], best[1], best[2], best[3]);
        if (fork_workers)
            std::printf(" %9.4f %10.1f", worker.seconds,
                        static_cast<double>(worker.dirty_kb) / 1024);
        std::printf("\n");
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// Where the time before the first cycle goes: for each CSP file, the load (read and build),
// initiate, the first cycle and the release, best of a few rounds, and the load's MB/s. The
// times are the process's processor time (user and system), which other work on a shared
// machine does not inflate as it does the wall time.
//
//   load-phases [--rounds R] FILE...
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "engine/vorix.h"

namespace {

double processor_seconds() {
    timespec t;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 3, first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--rounds") == 0) {
        rounds = std::atoi(argv[2]);
        first = 3;
    }
    std::printf("%-24s %9s %8s %9s %8s %9s %9s %8s\n", "file", "MB", "nodes", "load s", "MB/s",
                "initiate", "cycle 1", "clear");
    for (int f = first; f < argc; ++f) {
        struct stat status;
        if (::stat(argv[f], &status) != 0) {
            std::perror(argv[f]);
            return 2;
        }
        double best[4] = {1e9, 1e9, 1e9, 1e9};
        unsigned nodes = 0;
        for (int r = 0; r < rounds; ++r) {
            VORIX net;
            double t = processor_seconds();
            if (!net.read_file(argv[f])) return 2;
            double phase[4];
            phase[0] = processor_seconds() - t;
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
        std::printf("%-24s %9.2f %8u %9.4f %8.0f %9.4f %9.4f %8.4f\n", name ? name + 1 : argv[f],
                    mb, nodes, best[0], mb / best[0], best[1], best[2], best[3]);
    }
    return 0;
}

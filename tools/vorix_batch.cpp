// vorix-batch: runs the network on CSP files without windows and prints one line per file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

const char* const USAGE =
    "usage: vorix-batch [--model stable|sideways|evolutionary] [--max-cycles N] [--seed S]\n"
    "                   [--report FILE] CSPFILE...\n"
    "Runs the network on each CSP file from a fresh seed until it finds a solution or has\n"
    "run N cycles (default 100000), and prints one line per file. With --report, writes\n"
    "the report that vorix writes with Record on.\n"
    "Exit status: 0 every file was read, 1 the evolved-node limits stopped a run,\n"
    "2 a usage error, a file that could not be read or a report that could not be written.\n";

struct Options {
    int model = 0;
    unsigned long max_cycles = 100000;
    long seed = 1;
    const char* report = nullptr;
    std::vector<const char*> files;
};

int usage_error(const std::string& what) {
    std::fprintf(stderr, "vorix-batch: %s\n%s", what.c_str(), USAGE);
    return 2;
}

bool parse_unsigned(const char* text, unsigned long limit, unsigned long& out) {
    char* end = nullptr;
    errno = 0;
    if (*text < '0' || *text > '9') return false;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || *end || v > limit) return false;
    out = static_cast<unsigned long>(v);
    return true;
}

bool parse_long(const char* text, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end) return false;
    out = v;
    return true;
}

// Returns -1 when the options are good, else the exit status.
int parse_options(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            opt.files.push_back(argv[i]);
            continue;
        }
        if (arg == "--") {
            for (++i; i < argc; ++i) opt.files.push_back(argv[i]);
            break;
        }
        if (i + 1 >= argc) return usage_error(arg + " needs a value");
        const char* value = argv[++i];
        if (arg == "--model") {
            if (!std::strcmp(value, "stable"))
                opt.model = 0;
            else if (!std::strcmp(value, "sideways"))
                opt.model = 1;
            else if (!std::strcmp(value, "evolutionary"))
                opt.model = 2;
            else
                return usage_error(std::string("unknown model ") + value);
        } else if (arg == "--max-cycles") {
            if (!parse_unsigned(value, 0xFFFFFFFFul, opt.max_cycles))
                return usage_error(std::string("--max-cycles needs a number up to 4294967295, not ") +
                                   value);
        } else if (arg == "--seed") {
            if (!parse_long(value, opt.seed))
                return usage_error(std::string("--seed needs a whole number, not ") + value);
        } else if (arg == "--report") {
            opt.report = value;
        } else {
            return usage_error("unknown option " + arg);
        }
    }
    if (opt.files.empty()) return usage_error("no CSP file given");
    return -1;
}

void print_result(const VORIX& net, int solved, double seconds) {
    std::string labels;
    for (unsigned i = 0; i < net.num_variables; ++i) {
        if (i) labels += ' ';
        labels += std::to_string(net.variables[i]->value);
    }
    std::printf("solved=%d cycles=%u flips=%u local_minima=%u energy=%d violated=%d "
                "seconds=%.4f labels=%s\n",
                solved, net.cycles, net.flips, net.local_minima, net.network_energy(),
                net.network_violated(), seconds, labels.c_str());
    std::fflush(stdout);
}

// Closes the report; one that could not be written in full (a full disk) turns the exit
// status into 2, so that a lost report never passes for success.
int close_report(VORIX& network, const char* path, int status) {
    if (path) network.report.flush();
    const bool lost = path && !network.report;
    network.close_report_file();
    if (!lost) return status;
    std::fprintf(stderr, "vorix-batch: could not write the report file %s\n", path);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    const int status = parse_options(argc, argv, opt);
    if (status >= 0) return status;

    VORIX network;
    Network = &network;
    if (opt.report) {
        if (!network.open_report_file(opt.report)) {
            std::fprintf(stderr, "vorix-batch: cannot open the report file %s: %s\n", opt.report,
                         std::strerror(errno));
            return 2;
        }
        RECORD_SESSION = 1;
    }

    int result = 0;
    for (const char* path : opt.files) {
        srand48(opt.seed);
        if (!network.read_file(path)) {  // the engine has said why on stderr
            result = 2;
            continue;
        }
        std::snprintf(network.csp_name, sizeof network.csp_name, "%s", path);
        network.model = opt.model;
        network.initiate();

        int solved = 0;
        const auto start = std::chrono::steady_clock::now();
        while (network.cycles < opt.max_cycles) {
            solved = network.iteration();
            if (solved || network.memory_exceeded) break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        print_result(network, solved, took.count());

        if (network.memory_exceeded) return close_report(network, opt.report, 1);
    }
    return close_report(network, opt.report, result);
}

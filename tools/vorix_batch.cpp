// vorix-batch: runs the network on CSP files without windows and prints one line per run;
// with --runs, --model all, --csv, --summary or --plot it runs experiments over many seeds.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/vorix.h"
#include "tools/experiment.h"
#include "tools/experiment_csv.h"
#include "tools/experiment_plot.h"
#include "tools/experiment_stats.h"
#include "vorix_version.h"

namespace {

const char* const USAGE =
    "usage: vorix-batch [--model stable|sideways|evolutionary|all] [--max-cycles N] [--seed S]\n"
    "                   [--report FILE] [--runs R] [--csv FILE] [--summary] [--plot FILE.svg]\n"
    "                   [--quiet] CSPFILE...\n"
    "       vorix-batch --help | --version\n"
    "Runs the network on each CSP file from a fresh seed until it finds a solution or has\n"
    "run N cycles (default 100000), and prints one line per file. With --report, writes\n"
    "the report that vorix writes with Record on.\n"
    "Experiments: --runs R runs each file R times with the seeds S to S+R-1 (S from --seed,\n"
    "default 1); --model all runs the three models on the same seeds; each run's line then\n"
    "starts with file=, model= and seed=. --csv FILE writes one row per run, --summary\n"
    "prints per file and model the solved share and the quartiles of cycles and seconds,\n"
    "--plot FILE.svg draws the run-time distributions, --quiet leaves out the run lines.\n"
    "Exit status: 0 every file was read, 1 the evolved-node limits stopped a run,\n"
    "2 a usage error, a file that could not be read or a report that could not be written.\n";

struct Options {
    // The classic single run
    std::vector<int> models{0}; // models to run, in this order
    unsigned long max_cycles = 100000;
    long seed = 1;
    const char* report = nullptr;
    std::vector<const char*> files;

    // Experiments
    unsigned long runs = 1;     // runs per file and model
    const char* csv = nullptr;  // one row per run
    const char* plot = nullptr; // SVG of the run-time distributions
    bool summary = false;       // quartiles per file and model
    bool quiet = false;         // no line per run
    bool experiment = false;    // any of the above given: lines name file, model, seed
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

bool parse_model(const char* value, std::vector<int>& models) {
    if (!std::strcmp(value, "all")) {
        models = {0, 1, 2};
        return true;
    }
    for (int m = 0; m < 3; ++m)
        if (!std::strcmp(value, MODEL_NAMES[m])) {
            models = {m};
            return true;
        }
    return false;
}

// Returns -1 when the options are good, else the exit status.
int parse_options(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--version") return print_version("vorix-batch");
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            opt.files.push_back(argv[i]);
            continue;
        }
        if (arg == "--") {
            for (++i; i < argc; ++i)
                opt.files.push_back(argv[i]);
            break;
        }
        if (arg == "--summary" || arg == "--quiet") {
            (arg == "--summary" ? opt.summary : opt.quiet) = true;
            opt.experiment = true;
            continue;
        }
        if (i + 1 >= argc) return usage_error(arg + " needs a value");
        const char* value = argv[++i];
        if (arg == "--model") {
            if (!parse_model(value, opt.models))
                return usage_error(std::string("unknown model ") + value);
            if (opt.models.size() > 1) opt.experiment = true;
        } else if (arg == "--max-cycles") {
            if (!parse_unsigned(value, 0xFFFFFFFFul, opt.max_cycles))
                return usage_error(
                    std::string("--max-cycles needs a number up to 4294967295, not ") + value);
        } else if (arg == "--seed") {
            if (!parse_long(value, opt.seed))
                return usage_error(std::string("--seed needs a whole number, not ") + value);
        } else if (arg == "--report") {
            opt.report = value;
        } else if (arg == "--runs") {
            if (!parse_unsigned(value, 1000000ul, opt.runs) || opt.runs == 0)
                return usage_error(std::string("--runs needs a number from 1 to 1000000, not ") +
                                   value);
            opt.experiment = true;
        } else if (arg == "--csv") {
            opt.csv = value;
            opt.experiment = true;
        } else if (arg == "--plot") {
            opt.plot = value;
            opt.experiment = true;
        } else {
            return usage_error("unknown option " + arg);
        }
    }
    if (opt.files.empty()) return usage_error("no CSP file given");
    return -1;
}

void print_result(const VORIX& net, const RunRecord& r, bool experiment) {
    if (experiment)
        std::printf("file=%s model=%s seed=%ld ", r.file.c_str(), MODEL_NAMES[r.model], r.seed);
    std::printf("solved=%d cycles=%u flips=%u local_minima=%u energy=%d violated=%d "
                "seconds=%.4f labels=%s\n",
                r.solved, r.cycles, r.flips, r.local_minima, r.energy, r.violated, r.seconds,
                labels_text(net).c_str());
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

// "runs done of total" on one terminal line, only when someone watches stderr.
class Progress {
  public:
    Progress(unsigned long total, bool on) : total_(total), on_(on && isatty(STDERR_FILENO)) {}
    void step() {
        ++done_;
        if (on_) std::fprintf(stderr, "\rvorix-batch: %lu of %lu runs", done_, total_);
    }
    ~Progress() {
        if (on_ && done_) std::fputc('\n', stderr);
    }

  private:
    unsigned long done_ = 0, total_; // runs made, runs planned
    bool on_;                        // stderr is a terminal and this is an experiment
};

// The output files of an experiment, opened before the first run so a bad path costs nothing.
bool open_output(const char* path, std::ofstream& out) {
    if (!path) return true;
    out.open(path);
    if (out) return true;
    std::fprintf(stderr, "vorix-batch: cannot open %s: %s\n", path, std::strerror(errno));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    const int status = parse_options(argc, argv, opt);
    if (status >= 0) return status;

    std::ofstream csv, plot;
    if (!open_output(opt.csv, csv) || !open_output(opt.plot, plot)) return 2;

    VORIX network;
    Network = &network;
    if (opt.report) {
        if (!network.open_report_file(opt.report)) {
            std::fprintf(stderr, "vorix-batch: cannot open the report file %s: %s\n", opt.report,
                         std::strerror(errno));
            return 2;
        }
        network.record_session = 1;
    }

    int result = 0;
    std::vector<RunRecord> runs;
    Progress progress(opt.files.size() * opt.models.size() * opt.runs, opt.experiment);
    for (const char* path : opt.files) {
        if (!network.read_file(path)) { // the engine has said why on stderr
            result = 2;
            continue;
        }
        std::snprintf(network.csp_name, sizeof network.csp_name, "%s", path);
        for (int model : opt.models)
            for (unsigned long k = 0; k < opt.runs; ++k) {
                RunRecord r =
                    run_once(network, model, opt.seed + static_cast<long>(k), opt.max_cycles);
                r.file = path;
                if (!opt.quiet) print_result(network, r, opt.experiment);
                progress.step();
                if (r.limit_hit) {
                    // A single run stops the program; an experiment goes on with the next run.
                    if (!opt.experiment) return close_report(network, opt.report, 1);
                    if (result == 0) result = 1;
                }
                if (opt.experiment) runs.push_back(r);
            }
    }
    result = close_report(network, opt.report, result);

    if (opt.summary)
        for (const RunSummary& s : summarise(runs))
            std::printf("%s\n", summary_line(s).c_str());
    if (opt.csv) write_csv(csv, runs);
    if (opt.plot) plot << plot_svg(runs);
    if ((opt.csv && !csv.flush()) || (opt.plot && !plot.flush())) {
        std::fprintf(stderr, "vorix-batch: could not write the experiment's files\n");
        return 2;
    }
    return result;
}

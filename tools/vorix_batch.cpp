// vorix-batch: runs the network on CSP files without windows and prints one line per run;
// with --runs, --model all, --csv, --summary or --plot it runs experiments over many seeds.
//
// Its output files never destroy an input: an output that is one of the inputs (the same
// file under any name), standard output, or another output is refused before anything is
// read. The CSV and the plot are written through temporary files renamed into place when
// complete. The report grows while the runs go (see ReportFile below).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "engine/vorix.h"
#include "generator/output_file.h"
#include "tools/experiment.h"
#include "tools/experiment_csv.h"
#include "tools/experiment_plot.h"
#include "tools/experiment_stats.h"
#include "vorix_version.h"
#include "tools/tool_support.h"

namespace {

const char* const USAGE =
    "usage: vorix-batch [--model stable|sideways|evolutionary|all] [--max-cycles N] [--seed S]\n"
    "                   [--report FILE] [--runs R] [--csv FILE] [--summary] [--plot FILE.svg]\n"
    "                   [--quiet] [--max-memory SIZE] CSPFILE...\n"
    "       vorix-batch --help | --version\n"
    "Runs the network on each CSP file from a fresh seed until it finds a solution or has\n"
    "run N cycles (default 100000), and prints one line per file. With --report, writes\n"
    "the report that vorix writes with Record on.\n"
    "Experiments: --runs R runs each file R times with the seeds S to S+R-1 (S from --seed,\n"
    "default 1); --model all runs the three models on the same seeds; each run's line then\n"
    "starts with file=, model= and seed=. --csv FILE writes one row per run, --summary\n"
    "prints per file and model the solved share and the quartiles of cycles and seconds,\n"
    "--plot FILE.svg draws the run-time distributions, --quiet leaves out the run lines.\n"
    "--max-memory SIZE refuses a problem that would need more (bytes, or with K, M, G or T;\n"
    "default 75% of the machine's memory).\n"
    "Output files must not be inputs; the report is locked while it is written, the CSV\n"
    "and the plot replace their files only when complete.\n"
    "Exit status: 0 every file was read, 1 the evolved-node limits stopped a run,\n"
    "2 a usage error, a file that could not be read, an output (standard output included)\n"
    "that could not be written; 130, 143 or 129 when SIGINT, SIGTERM or SIGHUP stopped it.\n";

struct Options {
    // The classic single run
    std::vector<Model> models{Model::Stable}; // models to run, in this order
    unsigned long max_cycles = 100000;
    long seed = 1;
    const char* report = nullptr;
    std::uint64_t max_memory = 0; // 0: the network's default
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

bool parse_model(const char* value, std::vector<Model>& models) {
    if (!std::strcmp(value, "all")) {
        models.assign(std::begin(ALL_MODELS), std::end(ALL_MODELS));
        return true;
    }
    Model m;
    if (!model_named(value, m)) return false;
    models = {m};
    return true;
}

// Returns -1 when the options are good, else the exit status.
int parse_options(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return flushed(stdout) ? 0 : 2;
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
        } else if (arg == "--max-memory") {
            if (!parse_byte_size(value, opt.max_memory) || opt.max_memory == 0)
                return usage_error(std::string("--max-memory needs a number of bytes (with K, M, G "
                                               "or T), not ") +
                                   value);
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

// One line per run on standard output, flushed at once; false when it did not arrive.
bool print_result(const VORIX& net, const RunRecord& r, bool experiment) {
    if (experiment)
        std::printf("file=%s model=%s seed=%ld ", r.file.c_str(), model_name(r.model), r.seed);
    std::printf("solved=%d cycles=%u flips=%u local_minima=%u energy=%d violated=%d "
                "seconds=%.4f labels=%s\n",
                r.solved, r.cycles, r.flips, r.local_minima, r.energy, r.violated, r.seconds,
                labels_text(net).c_str());
    return flushed(stdout);
}

int lost_output() {
    std::fprintf(stderr, "vorix-batch: could not write the results to standard output: %s\n",
                 std::strerror(errno));
    return 2;
}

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
    // The engine closes it; the status becomes 2 when it could not be written in full.
    int close(VORIX& network, int status);

  private:
    void release();
    void cut_after_last_record();

    const char* path_ = nullptr;
    int lock_fd_ = -1;     // the lock, on the report itself
    bool regular_ = false; // a regular file (else a device such as /dev/null)
    bool created_ = false; // made by prepare: removed again when no run started
    bool started_ = false; // the engine has opened it
};

bool ReportFile::prepare(const char* path) {
    path_ = path;
    struct stat status;
    const bool existed = ::stat(path, &status) == 0;
    if (existed && !S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode)) {
        std::fprintf(stderr, "vorix-batch: cannot open the report file %s: %s\n", path,
                     S_ISDIR(status.st_mode)    ? "it is a directory"
                     : S_ISFIFO(status.st_mode) ? "it is a named pipe (the report must be a "
                                                  "regular file)"
                                                : "it is not a regular file");
        return false;
    }
    // Without O_TRUNC: nothing changes before the lock is held. O_NONBLOCK: a named pipe put
    // in its place meanwhile cannot make open wait. Read and write, so that a report that
    // could not be written in full can be cut (write only, when reading is not allowed).
    const int flags = O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    lock_fd_ = ::open(path, O_RDWR | flags, 0664);
    if (lock_fd_ < 0 && errno == EACCES) lock_fd_ = ::open(path, O_WRONLY | flags, 0664);
    if (lock_fd_ < 0) {
        std::fprintf(stderr, "vorix-batch: cannot open the report file %s: %s\n", path,
                     errno == ENXIO ? "it is a named pipe" : std::strerror(errno));
        return false;
    }
    created_ = !existed;
    if (::fstat(lock_fd_, &status) != 0 || (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode))) {
        std::fprintf(stderr,
                     "vorix-batch: cannot open the report file %s: it is not a regular "
                     "file\n",
                     path);
        release();
        return false;
    }
    regular_ = S_ISREG(status.st_mode);
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr,
                     "vorix-batch: the report file %s is being written by another process "
                     "(it is locked); it was left as it is\n",
                     path);
        created_ = false;
        release();
        return false;
    }
    return true;
}

bool ReportFile::start(VORIX& network) {
    if (started_ || !path_) return true;
    if (!network.open_report_file(path_)) {
        std::fprintf(stderr, "vorix-batch: cannot open the report file %s: %s\n", path_,
                     std::strerror(errno));
        return false;
    }
    network.record_session = 1;
    started_ = true;
    return true;
}

void ReportFile::note(VORIX& network, const std::string& line) {
    if (!started_) return;
    network.report << line << '\n';
    network.report.flush();
}

int ReportFile::close(VORIX& network, int status) {
    if (!path_) return status;
    bool lost = false;
    if (started_) {
        network.report.flush();
        lost = !network.report;
        network.close_report_file();
        if (lost && regular_) cut_after_last_record();
    }
    release();
    if (!lost) return status;
    std::fprintf(stderr, "vorix-batch: could not write the report file %s%s\n", path_,
                 regular_ ? "; it ends with the last complete record" : "");
    return 2;
}

// A record ends "Constraint Violations: V" and two empty lines; what follows the last whole
// one is cut, and a line says so when there is room for it.
void ReportFile::cut_after_last_record() {
    static const std::string mark = "\nConstraint Violations: ";
    std::string window; // the text not yet searched, from window_at on
    off_t window_at = 0, cut = -1, at = 0;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const ssize_t n = ::pread(lock_fd_, chunk.data(), chunk.size(), at);
        if (n < 0 && at == 0) return; // not readable: left as it is
        if (n <= 0) break;
        at += n;
        window.append(chunk.data(), static_cast<std::size_t>(n));
        std::size_t keep = window.size() > 64 ? window.size() - 64 : 0; // a mark may straddle
        for (std::size_t found = window.find(mark); found != std::string::npos;
             found = window.find(mark, found + 1)) {
            std::size_t end = found + mark.size();
            while (end < window.size() &&
                   (std::isdigit(static_cast<unsigned char>(window[end])) || window[end] == '-'))
                ++end;
            if (window.compare(end, 3, "\n\n\n") == 0)
                cut = window_at + static_cast<off_t>(end + 3);
            else if (end + 3 > window.size())
                keep = std::min(keep, found); // perhaps whole once more is read
        }
        window.erase(0, keep);
        window_at += static_cast<off_t>(keep);
    }
    if (cut < 0) { // no whole record: keep the header line
        std::string head(4096, '\0');
        const ssize_t n = ::pread(lock_fd_, &head[0], head.size(), 0);
        const std::size_t newline = n > 0 ? head.find('\n') : std::string::npos;
        cut = newline != std::string::npos && newline < static_cast<std::size_t>(n)
                  ? static_cast<off_t>(newline + 1)
                  : 0;
    }
    if (::ftruncate(lock_fd_, cut) != 0) return;
    const std::string line = "Report cut after the last complete record: the next could not be "
                             "written\n";
    if (::pwrite(lock_fd_, line.data(), line.size(), cut) != static_cast<ssize_t>(line.size()))
        (void)::ftruncate(lock_fd_, cut);
}

void ReportFile::release() {
    if (lock_fd_ < 0) return;
    // A report made for runs that never started goes again: the command changed nothing.
    if (created_ && !started_ && identify(path_) == identify(lock_fd_)) ::unlink(path_);
    ::close(lock_fd_); // the lock goes with it
    lock_fd_ = -1;
}

// "runs done of total" on one terminal line, only when someone watches stderr.
class Progress {
  public:
    Progress(unsigned long total, bool on) : total_(total), on_(on && isatty(STDERR_FILENO)) {}
    void step() {
        ++done_;
        if (on_) std::fprintf(stderr, "\rvorix-batch: %lu of %lu runs", done_, total_);
    }
    void end() {
        if (on_ && done_) std::fputc('\n', stderr);
        on_ = false;
    }
    ~Progress() { end(); }

  private:
    unsigned long done_ = 0, total_; // runs made, runs planned
    bool on_;                        // stderr is a terminal and this is an experiment
};

// An existing regular file that an output would replace must hold what that output writes
// (or nothing): "vorix-batch --report *.csp" names a problem file as the report, and that
// file is not replaced.
bool holds_output(const char* path, const std::vector<const char*>& beginnings) {
    struct stat status;
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) return true;
    char head[64] = {};
    const int fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true; // opening it for writing will say why
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    for (const char* beginning : beginnings) {
        const std::size_t length = std::strlen(beginning);
        if (n >= static_cast<ssize_t>(length) && std::memcmp(head, beginning, length) == 0)
            return true;
    }
    return false;
}

// Refuses outputs that would overwrite an input, standard output or error, or each other,
// compared as files (device and inode), not as names; and outputs that would replace a file
// of another kind.
bool outputs_are_safe(const Options& opt) {
    struct Output {
        const char* option;
        const char* path;
        FileIdentity id;
    };
    std::vector<Output> outputs;
    for (auto [option, path] : {std::pair{"--report", opt.report}, std::pair{"--csv", opt.csv},
                                std::pair{"--plot", opt.plot}})
        if (path) outputs.push_back({option, path, identify(path)});
    if (outputs.empty()) return true;

    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (outputs[i].id == outputs[j].id) {
                std::fprintf(stderr, "vorix-batch: %s %s and %s %s are the same file\n",
                             outputs[j].option, outputs[j].path, outputs[i].option,
                             outputs[i].path);
                return false;
            }
    const struct {
        int fd;
        const char* name;
    } streams[] = {{STDOUT_FILENO, "standard output"}, {STDERR_FILENO, "standard error"}};
    for (const auto& stream : streams) {
        struct stat status;
        if (::fstat(stream.fd, &status) != 0 || !S_ISREG(status.st_mode)) continue;
        const FileIdentity id = identify(stream.fd);
        for (const Output& out : outputs)
            if (out.id == id) {
                std::fprintf(stderr, "vorix-batch: %s %s is the file of %s\n", out.option, out.path,
                             stream.name);
                return false;
            }
    }
    for (const char* input : opt.files) {
        const FileIdentity id = identify(input);
        if (!id.exists) continue;
        for (const Output& out : outputs)
            if (out.id == id) {
                std::fprintf(stderr,
                             "vorix-batch: %s %s is the input file %s; it was left as it is\n",
                             out.option, out.path, input);
                return false;
            }
    }
    const struct {
        const char* path;
        const char* option;
        const char* kind;
        std::vector<const char*> beginnings;
    } kinds[] = {{opt.report, "--report", "a report file", {"VORIX v1.0 Report File: "}},
                 {opt.csv, "--csv", "a CSV file of vorix-batch", {"file,model,seed,"}},
                 {opt.plot, "--plot", "an SVG picture", {"<?xml", "<svg"}}};
    for (const auto& kind : kinds)
        if (kind.path && !holds_output(kind.path, kind.beginnings)) {
            std::fprintf(stderr,
                         "vorix-batch: %s %s is not %s; it was left as it is (remove it first "
                         "to replace it)\n",
                         kind.option, kind.path, kind.kind);
            return false;
        }
    return true;
}

// The output files of an experiment, opened before the first run so a bad path costs nothing.
bool open_output(const char* path, OutputFile& out) {
    if (!path || out.open(path)) return true;
    std::fprintf(stderr, "vorix-batch: cannot open %s: %s\n", path, out.error_text().c_str());
    return false;
}

bool commit_output(const char* path, OutputFile& out) {
    if (!path || out.commit()) return true;
    std::fprintf(stderr, "vorix-batch: could not write %s: %s\n", path, out.error_text().c_str());
    return false;
}

int run(const Options& opt) {
    if (!outputs_are_safe(opt)) return 2;
    OutputFile csv, plot;
    if (!open_output(opt.csv, csv) || !open_output(opt.plot, plot)) return 2;
    ReportFile report;
    if (opt.report && !report.prepare(opt.report)) return 2;
    catch_stop_signals();

    VORIX network;
    network.max_memory = opt.max_memory;
    int result = 0;
    std::vector<RunRecord> runs;
    std::string stopped; // where a stop signal ended the work
    Progress progress(opt.files.size() * opt.models.size() * opt.runs, opt.experiment);
    for (const char* path : opt.files) {
        if (stop_signal) {
            stopped = std::string("before reading ") + path;
            report.note(network,
                        std::string("Interrupted by ") + stop_signal_name() + " " + stopped);
            break;
        }
        if (!network.read_file(path)) { // the engine has said why on stderr
            result = 2;
            continue;
        }
        std::snprintf(network.csp_name, sizeof network.csp_name, "%s", path);
        for (Model model : opt.models) {
            for (unsigned long k = 0; k < opt.runs && stopped.empty(); ++k) {
                if (!report.start(network)) return report.close(network, 2);
                RunRecord r = run_once(network, model, opt.seed + static_cast<long>(k),
                                       opt.max_cycles, &stop_signal);
                r.file = path;
                if (r.interrupted) {
                    stopped = "at cycle " + std::to_string(r.cycles) + " of " + path + " (model " +
                              model_name(model) + ", seed " + std::to_string(r.seed) + ")";
                    report.note(network, "Run interrupted at cycle " + std::to_string(r.cycles) +
                                             " by " + stop_signal_name());
                    break;
                }
                if (!opt.quiet && !print_result(network, r, opt.experiment)) {
                    progress.end();
                    report.close(network, 2);
                    return lost_output();
                }
                progress.step();
                if (r.limit_hit) {
                    // A single run stops the program; an experiment goes on with the next run.
                    if (!opt.experiment) return report.close(network, 1);
                    if (result == 0) result = 1;
                }
                if (opt.experiment) runs.push_back(r);
            }
        }
        if (!stopped.empty()) break;
    }
    progress.end();
    result = report.close(network, result);
    if (!stopped.empty()) {
        std::fprintf(stderr, "vorix-batch: interrupted by %s %s%s\n", stop_signal_name(),
                     stopped.c_str(),
                     opt.csv || opt.plot ? "; the CSV and plot files were not written" : "");
        return stop_status();
    }

    if (opt.summary) {
        for (const RunSummary& s : summarise(runs))
            std::printf("%s\n", summary_line(s).c_str());
        if (!flushed(stdout)) return lost_output();
    }
    if (opt.csv) write_csv(csv.stream(), runs);
    if (opt.plot) plot.stream() << plot_svg(runs);
    if (!commit_output(opt.csv, csv) || !commit_output(opt.plot, plot)) return 2;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    keep_standard_descriptors();
    Options opt;
    const int status = parse_options(argc, argv, opt);
    if (status >= 0) return status;
    try {
        return run(opt);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vorix-batch: out of memory\n");
        return 2;
    }
}

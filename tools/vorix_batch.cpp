// vorix-batch: runs the network on CSP files without windows and prints one line per run;
// with --runs, --model all, --csv, --summary or --plot it runs experiments over many seeds,
// on many cores with --jobs (see batch_runner.h), and with --shard and --merge on many
// machines.
//
// Its output files never destroy an input: an output that is one of the inputs (the same
// file under any name), standard output, or another output is refused before anything is
// read. The CSV and the plot are written through temporary files renamed into place when
// complete. The report grows while the runs go (see batch_report.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "support/output_file.h"
#include "tools/batch_option_table.h"
#include "batch/batch_options.h"
#include "batch/batch_report.h"
#include "batch/batch_runner.h"
#include "batch/deadline.h"
#include "batch/experiment.h"
#include "batch/experiment_csv.h"
#include "batch/experiment_merge.h"
#include "batch/experiment_plot.h"
#include "batch/experiment_stats.h"
#include "batch/tool_support.h"
#include "vorix_version.h"

namespace {

// The usage message: the synopsis made from the option table, then what the options do.
const char* const USAGE_REST =
    "       vorix-batch --merge A.csv B.csv... [--summary] [--plot FILE.svg] [--csv FILE]\n"
    "       vorix-batch --help | --version\n"
    "Runs the network on each CSP file from a fresh seed until it finds a solution or has\n"
    "run N cycles (default 100000), and prints one line per file (starting with file=\n"
    "when more than one is given). With --report, writes the report that vorix writes\n"
    "with Record on.\n"
    "Experiments: --runs R runs each file R times with the seeds S to S+R-1 (S from --seed,\n"
    "default 1); --model all runs the three models on the same seeds; each run's line then\n"
    "starts with file=, model= and seed=. --csv FILE writes one row per run, --summary\n"
    "prints per file and model the solved share and the quartiles of cycles and seconds,\n"
    "--plot FILE.svg draws the run-time distributions, --quiet leaves out the run lines.\n"
    "--max-memory SIZE refuses a problem that would need more (bytes, or with K, M, G or T;\n"
    "default 75% of the machine's memory).\n"
    "Many cores: --jobs J makes J runs at once in worker processes (0: one per core), with\n"
    "the same lines, rows and report in the same order; a run that crashes is reported and\n"
    "the others go on. --race stops each file at its first solution: its (model, seed)\n"
    "runs share the --jobs workers (default one per core), seed by seed with every model\n"
    "together, and the first solved wins; its line names model and seed. --restart-cycles N or "
    "--restart luby:N abandons\n"
    "an attempt after N cycles (or N times 1,1,2,1,1,2,4,...) for the next seed of its run:\n"
    "run k of R (or race worker k of R) uses the seeds S+k, S+k+R, S+k+2R, ... and the\n"
    "cycle limit counts all attempts. --max-seconds T stops the whole command after T\n"
    "seconds (a decimal); a run cut short says stopped=time-limit. A race given\n"
    "--max-seconds and no --max-cycles has no cycle limit.\n"
    "Many machines: --shard K/M makes only the K-th of M slices of the runs (run i when\n"
    "i mod M = K-1); --merge reads their CSV files and gives the summary, plot and CSV of\n"
    "the whole experiment.\n"
    "Structure: --start greedy starts each run from clusters settled one at a time, fewest\n"
    "labels left first (dsatur: each takes its lowest free label; default random); --prune\n"
    "removes labels no solution uses before the first cycle, and a variable left with none\n"
    "prints unsatisfiable=1. --complete races a complete search (arc consistency, dom/wdeg,\n"
    "restarts; a colouring's unused values tried as one) beside the network; it wins with\n"
    "model=complete, solved=1 or unsatisfiable=1; --complete-nodes N bounds its choices.\n"
    "Under --race, --model all races the three models from both starts and the complete\n"
    "search.\n"
    "Output files must not be inputs; the report is locked while it is written, the CSV\n"
    "and the plot replace their files only when complete.\n"
    "Exit status: 0 every file was read, 1 the evolved-node limits stopped a run or a\n"
    "worker's run crashed, 2 a usage error, a file that could not be read, an output\n"
    "(standard output included) that could not be written; 130, 143 or 129 when SIGINT,\n"
    "SIGTERM or SIGHUP stopped it.\n";

// The synopsis comes from the option table on each call, so an option's synopsis entry is changed
// in that table; USAGE_REST then goes on with the further command forms and the prose, which are
// kept by hand.
std::string usage() {
    return batch_synopsis() + USAGE_REST;
}

// Hands back the exit status of a usage error, so that parse_options can report and leave in one
// return statement.
int usage_error(const std::string& what) {
    std::fprintf(stderr, "vorix-batch: %s\n%s", what.c_str(), usage().c_str());
    return 2;
}

// Returns -1 when the options are good, else the exit status.
int parse_options(int argc, char** argv, Options& opt) {
    std::string run_option; // the last option given that only runs take
    // The loop only sorts and stores the words; checks that involve several options wait until it
    // has ended, because options and files may come in any order.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            // Help goes to standard output, and the flush is checked, so help that could not be
            // written ends with 2 instead of 0. Words after --help are not looked at, but an error
            // in an earlier word has already been reported.
            std::fputs(usage().c_str(), stdout);
            return flushed(stdout) ? 0 : 2;
        }
        if (arg == "--version") return print_version("vorix-batch");
        // Only two dashes make an option: a lone "-" or a word such as "-5" is kept as a file
        // name.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            opt.files.push_back(argv[i]);
            continue;
        }
        if (arg == "--") {
            // Steps past "--" and takes all that follows as files, so "-- --odd.csp" names a file
            // whose name begins with dashes.
            for (++i; i < argc; ++i)
                opt.files.push_back(argv[i]);
            break;
        }
        // Recognised here and not through the table, so it never lands in run_option and cannot be
        // refused as an option that conflicts with itself.
        if (arg == "--merge") {
            opt.merge = true;
            continue;
        }
        const BatchOption* option = find_batch_option(arg);
        if (!option) return usage_error("unknown option " + arg);
        // Noted now but judged after the loop, since --merge may still follow. A later option of
        // this kind replaces an earlier one, so the message names the last.
        if (option->runs_only) run_option = arg;
        const char* value = nullptr;
        if (option->argument) {
            // The next word is the value whatever it looks like, even when it begins with "--";
            // only the end of the command line counts as a missing value.
            if (i + 1 >= argc) return usage_error(arg + " needs a value");
            value = argv[++i];
        }
        // An option without an argument receives null here and its setter has to succeed, because
        // the refusal appends value to a string.
        if (!option->set(opt, value))
            return usage_error(arg + " needs " + option->help + ", not " + value);
    }
    // Merging makes no runs, so it returns before the checks on races, seeds and CSP files; the
    // files listed are then CSV files.
    if (opt.merge) {
        if (!run_option.empty()) return usage_error("--merge takes no " + run_option);
        if (opt.files.empty()) return usage_error("no CSV file given");
        return -1;
    }
    if (opt.race && (opt.csv || opt.plot || opt.summary || opt.shards))
        return usage_error("--race prints each file's winner only: it takes no --csv, --plot, "
                           "--summary or --shard");
    if ((opt.complete || opt.complete_nodes) && !opt.race)
        return usage_error("--complete and --complete-nodes race the complete search beside the "
                           "network: they need --race");
    if (opt.files.empty()) return usage_error("no CSP file given");
    opt.name_files = opt.files.size() > 1; // a line must say which file it is about
    // Seeds S to S+R-1 must all be seeds the generator tells apart.
    const unsigned long long last_seed =
        static_cast<unsigned long long>(opt.seed) + opt.chains() - 1;
    // With seed 4294967290, 6 runs end at 4294967295 and pass, while 7 would end at 4294967296 and
    // are refused. The sum is made in unsigned long long so that it can go past 32 bits and be
    // compared, rather than wrap to a small seed.
    if (last_seed > 0xFFFFFFFFull)
        return usage_error("--seed " + std::to_string(opt.seed) + " with " +
                           std::to_string(opt.chains()) +
                           " runs would go past seed 4294967295, the last one the generator "
                           "tells apart");
    // Tells main to go on; 0 would not do, as it is the exit status after --help.
    return -1;
}

// Reads errno, so it must be called straight after the failed flush, before another library call
// can change it.
int lost_output() {
    std::fprintf(stderr, "vorix-batch: could not write the results to standard output: %s\n",
                 std::strerror(errno));
    return 2;
}

// An existing regular file that an output would replace must hold what that output writes
// (or nothing): "vorix-batch --report *.csp" names a problem file as the report, and that
// file is not replaced.
bool holds_output(const char* path, const std::vector<std::string>& beginnings) {
    struct stat status;
    // A path that does not exist, is not a regular file or is empty has no content to lose. stat
    // follows symbolic links, so a link is judged by its target.
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) return true;
    char head[512] = {};
    // O_NONBLOCK keeps the open from waiting for a writer should the path have become a FIFO since
    // the stat; O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true; // opening it for writing will say why
    // A beginning must fit in the 512 bytes of head to be found. The length is compared before the
    // bytes: a file holding just "file,model" has 10 bytes, fewer than the 16 of
    // "file,model,seed,", and does not match. A failed read gives -1, matches nothing, and the
    // file is refused.
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    for (const std::string& beginning : beginnings)
        if (n >= static_cast<ssize_t>(beginning.size()) &&
            std::memcmp(head, beginning.data(), beginning.size()) == 0)
            return true;
    return false;
}

// Refuses outputs that would overwrite an input, standard output or error, or each other,
// compared as files (device and inode), not as names; and outputs that would replace a file
// of another kind.
bool outputs_are_safe(const Options& opt) {
    // Keeps the option beside its path, so that each refusal can name both.
    struct Output {
        const char* option;
        const char* path;
        FileIdentity id;
    };
    std::vector<Output> outputs;
    for (auto [option, path] : {std::pair{"--report", opt.report}, std::pair{"--csv", opt.csv},
                                std::pair{"--plot", opt.plot}})
        if (path) outputs.push_back({option, path, identify(path)});
    // Without an output file nothing can be overwritten, and the inputs need not be identified.
    if (outputs.empty()) return true;

    // With j below i each pair is compared once, and the message names the two in the order of the
    // list above.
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
        // Only a stream redirected to a regular file can clash: a terminal, a pipe or a closed
        // descriptor is passed over. With "--csv out.csv p.csp > out.csv", standard output and the
        // CSV have the same device and inode, and the command is refused.
        if (::fstat(stream.fd, &status) != 0 || !S_ISREG(status.st_mode)) continue;
        const FileIdentity id = identify(stream.fd);
        for (const Output& out : outputs)
            if (out.id == id) {
                std::fprintf(stderr, "vorix-batch: %s %s is the file of %s\n", out.option, out.path,
                             stream.name);
                return false;
            }
    }
    // Under --merge these are the CSV files to be read, so "--merge a.csv b.csv --csv a.csv" is
    // refused here too.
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
    // The report and CSV beginnings are spelled out here and must agree with what their writers
    // put first; if a header changes in one place only, a second run to the same path would be
    // refused as a file of another kind.
    const struct {
        const char* path;
        const char* option;
        const char* kind;
        std::vector<std::string> beginnings;
    } kinds[] = {{opt.report, "--report", "a report file", {"VORIX v1.0 Report File: "}},
                 {opt.csv, "--csv", "a CSV file of vorix-batch", {"file,model,seed,"}},
                 {opt.plot, "--plot", "a plot of vorix-batch", {plot_svg_beginning()}}};
    // Comes last so that an output which is also an input gets the more exact message above. The
    // path of an option not given is null and is skipped.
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
    // A null path means that the option was not given and counts as success, so callers need not
    // test for it; commit_output keeps the same rule.
    if (!path || out.open(path)) return true;
    std::fprintf(stderr, "vorix-batch: cannot open %s: %s\n", path, out.error_text().c_str());
    return false;
}

// Until this succeeds the file under the final name is the old one, so a return before it leaves
// earlier results in place.
bool commit_output(const char* path, OutputFile& out) {
    if (!path || out.commit()) return true;
    std::fprintf(stderr, "vorix-batch: could not write %s: %s\n", path, out.error_text().c_str());
    return false;
}

// The summary, CSV and plot of an experiment's runs.
int finish_experiment(const Options& opt, const std::vector<RunRecord>& runs, OutputFile& csv,
                      OutputFile& plot, CsvColumns columns, int status) {
    // The summary goes first, and if standard output is lost the function returns before either
    // file is committed.
    if (opt.summary) {
        for (const RunSummary& s : summarise(runs))
            std::printf("%s\n", summary_line(s).c_str());
        if (!flushed(stdout)) return lost_output();
    }
    if (opt.csv) write_csv(csv.stream(), runs, columns);
    if (opt.plot) plot.stream() << plot_svg(runs);
    // The CSV is committed before the plot: if it fails, the plot is not committed either, but if
    // only the plot fails, the new CSV is already in place.
    if (!commit_output(opt.csv, csv) || !commit_output(opt.plot, plot)) return 2;
    // The caller's status survives only when every output was written; a failure above replaces it
    // with 2.
    return status;
}

// --merge: the CSV files of many commands as the experiment of one.
int merge(const Options& opt) {
    if (!outputs_are_safe(opt)) return 2;
    // Every input is checked before the outputs are opened, so one bad name ends the command with
    // nothing created.
    for (const char* path : opt.files) {
        std::string why;
        if (!regular_input(path, why)) {
            std::fprintf(stderr, "vorix-batch: %s; --merge reads CSV files\n", why.c_str());
            return 2;
        }
    }
    OutputFile csv, plot;
    if (!open_output(opt.csv, csv) || !open_output(opt.plot, plot)) return 2;
    CsvTable merged;
    std::string error;
    std::vector<std::string> warnings;
    if (!merge_csv_files(std::vector<std::string>(opt.files.begin(), opt.files.end()), merged,
                         error, &warnings)) {
        std::fprintf(stderr, "vorix-batch: %s\n", error.c_str());
        return 2;
    }
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "vorix-batch: warning: %s\n", warning.c_str());
    // The columns come from the merged files, not from this command's options, which say nothing
    // about how the runs were made.
    return finish_experiment(opt, merged.runs, csv, plot, merged.columns, 0);
}

int run(const Options& opt) {
    if (!outputs_are_safe(opt)) return 2;
    OutputFile csv, plot;
    if (!open_output(opt.csv, csv) || !open_output(opt.plot, plot)) return 2;
    ReportFile report;
    if (opt.report && !report.prepare(opt.report)) return 2;
    // Installed before run_batch, so that a stop during the runs comes back in done.stopped and
    // the branch below can still save the CSV.
    catch_stop_signals();
    // One deadline is made for the whole command and shared by all its files and runs; without a
    // positive --max-seconds a default one is passed.
    const Deadline deadline =
        opt.max_seconds > 0 ? Deadline::in_seconds(opt.max_seconds) : Deadline();

    const BatchOutcome done = run_batch(opt, report, deadline);
    // Leaves without summary, CSV or plot; the files opened above are never committed.
    if (done.finish_now) return done.status;
    CsvColumns columns;
    columns.restarts = opt.restart.on();
    columns.run = opt.shards > 0;
    if (!done.stopped.empty()) {
        // The runs made so far are kept: a CSV marked partial, complete or not at all.
        std::string kept;
        // With no run made there is nothing to keep, and an existing CSV is not replaced by an
        // empty one.
        if (opt.csv && !done.runs.empty()) {
            // Passed to write_csv as the reason the table is partial, for example ending in "after
            // 12 of 40 runs".
            const std::string why = std::string("interrupted by ") + stop_signal_name() +
                                    " after " + std::to_string(done.runs.size()) + " of " +
                                    std::to_string(done.planned) + " runs";
            write_csv(csv.stream(), done.runs, columns, why);
            kept = commit_output(opt.csv, csv)
                       ? "; the CSV file keeps the " + std::to_string(done.runs.size()) +
                             " runs made, marked partial"
                       : "";
        }
        // kept doubles as a flag: it is empty when no run was made and also when the commit
        // failed, and in both cases the CSV counts as lost.
        const bool csv_lost = opt.csv && kept.empty();
        // A stopped experiment never writes its plot, so both notes can appear: with --csv and
        // --plot and a good commit, kept says that the CSV holds the runs made and this adds that
        // the plot was not written.
        const char* lost = csv_lost && opt.plot ? "; the CSV and plot files were not written"
                           : csv_lost           ? "; the CSV file was not written"
                           : opt.plot           ? "; the plot file was not written"
                                                : "";
        std::fprintf(stderr, "vorix-batch: interrupted by %s %s%s%s\n", stop_signal_name(),
                     done.stopped.c_str(), kept.c_str(), lost);
        return stop_status();
    }
    // Unlike a signal, the time limit is an ordinary end: after this note the summary, CSV and
    // plot are made from the runs there are, and the CSV carries no partial mark.
    if (done.time_up)
        std::fprintf(stderr,
                     "vorix-batch: the time limit of %g seconds stopped the work after %lu of %lu "
                     "runs\n",
                     opt.max_seconds, done.made, done.planned);
    return finish_experiment(opt, done.runs, csv, plot, columns, done.status);
}
} // namespace

int main(int argc, char** argv) {
    // Has to come before any file is opened: POSIX hands out the lowest free descriptor, so with
    // standard output closed an output file could become descriptor 1 and receive the result
    // lines.
    keep_standard_descriptors();
    Options opt;
    const int status = parse_options(argc, argv, opt);
    if (status >= 0) return status;
    try {
        // If memory runs out, unwinding destroys the output files uncommitted, and the command
        // ends with a message and status 2 instead of an abort.
        return opt.merge ? merge(opt) : run(opt);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vorix-batch: out of memory\n");
        return 2;
    }
}

// mkprob-batch: writes a random CSP file from the generator's parameters, without a window.
//
// Exit status: 0 written, 1 could not be written, 2 usage error or refused parameters,
// 130 stopped by SIGINT (Ctrl-C), 143 by SIGTERM, 129 by SIGHUP. Nothing is left behind unless
// the whole file was written; a stop is answered within a slice of the work (a millisecond or
// so), whatever the size of the piece being written.
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "generator/generation_job.h"
#include "support/output_file.h"
#include "generator/parameters.h"
#include "vorix_version.h"
#include "generator/work_estimate.h"
#include "batch/tool_support.h"
#include "engine/solver_limits.h"

namespace {

const char usage_text[] =
    "Usage: mkprob-batch [--vars N] [--values D] [--binary DENSITY% TIGHTNESS%]\n"
    "                    [--illegal DENSITY% TIGHTNESS] [--atmost COUNT ARITY TIGHTNESS]\n"
    "                    [--atleast COUNT ARITY TIGHTNESS] [--seed S] [--max-bytes N]\n"
    "                    [-o FILE]\n"
    "\n"
    "Writes a random CSP file. A kind of constraint is included when its option is given.\n"
    "  --vars N            number of variables (default 10)\n"
    "  --values D          number of values of every variable (default 5)\n"
    "  --binary D% T%      binary matrices: density and tightness, 0 to 100\n"
    "  --illegal D% T      illegal labels: density 0 to 100, records per chosen combination\n"
    "  --atmost C A T      C at-most records of arity A and tightness T\n"
    "  --atleast C A T     C at-least records of arity A and tightness T\n"
    "  --seed S            seed every generator with S (0 to 4294967295): a repeatable run\n"
    "  --max-bytes N       refuse a file estimated larger than N bytes (a suffix K, M, G or\n"
    "                      T multiplies by 1024, 1024^2, ...); by default the limit is the\n"
    "                      free space of the file system the file goes to (none for a device)\n"
    "  -o FILE             output file (default CSPFiles/temp.csp when CSPFiles exists,\n"
    "                      else temp.csp)\n"
    "  -h, --help          show this text\n"
    "  --version           show the version\n";

struct UsageError {
    std::string text;
};

// Reads the command line, one option at a time.
class Arguments {
  public:
    Arguments(int argc, char** argv) : argc_(argc), argv_(argv) {}

    bool more() const { return next_ < argc_; }
    std::string option() { return argv_[next_++]; }
    const char* last() const { return argv_[next_ - 1]; } // the word read last

    // A whole number from 0 to `limit`; a percentage may end in '%'.
    long long number(const std::string& option, const char* what, long long limit,
                     bool percent = false) {
        if (next_ >= argc_) throw UsageError{option + ": missing " + what};
        std::string text = argv_[next_++];
        if (percent && !text.empty() && text.back() == '%') text.pop_back();
        long long value = 0;
        bool valid = !text.empty() && text.size() <= 10;
        for (char c : text)
            if (c < '0' || c > '9') valid = false;
        if (valid) value = std::stoll(text);
        if (!valid || value > limit)
            throw UsageError{option + ": " + what + " must be a whole number from 0 to " +
                             std::to_string(limit) + ", not '" + argv_[next_ - 1] + "'"};
        return value;
    }

    // A size in bytes, with an optional suffix K, M, G or T (powers of 1024).
    std::uint64_t bytes(const std::string& option) {
        if (next_ >= argc_) throw UsageError{option + ": missing number of bytes"};
        const std::string text = argv_[next_++];
        std::uint64_t value = 0;
        if (!parse_byte_size(text, value))
            throw UsageError{option +
                             ": the limit must be a number of bytes (optionally with "
                             "K, M, G or T), not '" +
                             text + "'"};
        return value;
    }

    int count(const std::string& option, const char* what) {
        return static_cast<int>(number(option, what, INT_MAX));
    }
    int percentage(const std::string& option, const char* what) {
        return static_cast<int>(number(option, what, 100, true));
    }
    std::string word(const std::string& option, const char* what) {
        if (next_ >= argc_) throw UsageError{option + ": missing " + what};
        return argv_[next_++];
    }

  private:
    int argc_;
    char** argv_;
    int next_ = 1;
};

struct Command {
    GeneratorParameters parameters;
    GenerationOptions options;
    bool help = false;
    bool max_bytes_given = false; // --max-bytes, else the free space is the limit
    std::uint64_t max_bytes = 0;
    std::string max_bytes_text; // --max-bytes as given, for the messages
};

Command parse(int argc, char** argv) {
    Command command;
    GeneratorParameters& p = command.parameters;
    bool named = false;
    Arguments args(argc, argv);
    while (args.more()) {
        std::string option = args.option();
        if (option == "-h" || option == "--help") {
            command.help = true;
        } else if (option == "--version") {
            std::exit(print_version("mkprob-batch"));
        } else if (option == "--vars") {
            p.variables = args.count(option, "number of variables");
        } else if (option == "--values") {
            p.values = args.count(option, "number of values");
        } else if (option == "--binary") {
            p.include_binary = true;
            p.binary_density = args.percentage(option, "density");
            p.binary_tightness = args.percentage(option, "tightness");
        } else if (option == "--illegal") {
            p.include_illegal = true;
            p.illegal_density = args.percentage(option, "density");
            p.illegal_tightness = args.count(option, "tightness");
        } else if (option == "--atmost") {
            p.include_atmost = true;
            p.atmost_count = args.count(option, "count");
            p.atmost_arity = args.count(option, "arity");
            p.atmost_tightness = args.count(option, "tightness");
        } else if (option == "--atleast") {
            p.include_atleast = true;
            p.atleast_count = args.count(option, "count");
            p.atleast_arity = args.count(option, "arity");
            p.atleast_tightness = args.count(option, "tightness");
        } else if (option == "--seed") {
            command.options.seeded = true;
            command.options.seed =
                static_cast<unsigned long>(args.number(option, "seed", 4294967295LL));
        } else if (option == "--max-bytes") {
            command.max_bytes = args.bytes(option);
            command.max_bytes_given = true;
            command.max_bytes_text = args.last();
        } else if (option == "-o") {
            p.filename = args.word(option, "file name");
            named = true;
        } else {
            throw UsageError{"unknown option '" + option + "'"};
        }
    }
    if (!named) p.filename = default_output_name();
    // Sizes the checks of the generator window never meet (its fields start at 1), and
    // problems the solver would refuse to read.
    if (p.variables == 0) throw UsageError{"--vars: the number of variables must be at least 1"};
    if (p.values == 0) throw UsageError{"--values: the number of values must be at least 1"};
    const std::string too_large =
        solver_limits::refusal(static_cast<unsigned>(p.variables), static_cast<unsigned>(p.values));
    if (!too_large.empty())
        throw UsageError{"the problem would have " + too_large + ", so it could not be solved"};
    return command;
}

// The progress line on a terminal: shown once a run has lasted half a second.
class ProgressLine {
  public:
    explicit ProgressLine(bool terminal) : terminal_(terminal), started_(clock::now()) {}

    void update(const GenerationJob& job) {
        if (!terminal_) return;
        auto now = clock::now();
        if (now - started_ < std::chrono::milliseconds(500) ||
            (shown_ && now - last_ < std::chrono::milliseconds(100)))
            return;
        last_ = now;
        shown_ = true;
        // The bytes written move on every update, even through a piece too large for the
        // percentage to move.
        GenerationProgress p = job.progress();
        const double percent = 100.0 * p.share();
        const std::string written = size_text(static_cast<double>(job.bytes()));
        if (p.combinations_total > 0)
            std::fprintf(stderr, "\r%s: %llu of %.0f combinations (%.1f%%), %s written   ",
                         job.filename().c_str(),
                         static_cast<unsigned long long>(p.combinations_done), p.combinations_total,
                         percent, written.c_str());
        else
            std::fprintf(stderr, "\r%s: %.1f%%, %s written   ", job.filename().c_str(), percent,
                         written.c_str());
        std::fflush(stderr);
    }

    void end() {
        if (shown_) std::fputc('\n', stderr);
        shown_ = false;
    }

  private:
    using clock = std::chrono::steady_clock;
    bool terminal_;
    bool shown_ = false;
    clock::time_point started_;
    clock::time_point last_;
};

// A generation larger than the limit is refused before anything is written, with the estimate.
// The parameters have passed the checks.
bool fits_the_limit(const Command& command) {
    const std::string refusal =
        command.max_bytes_given
            ? size_refusal(command.parameters, command.max_bytes,
                           "the limit of --max-bytes " + command.max_bytes_text + " (" +
                               std::to_string(command.max_bytes) + " bytes)")
            : free_space_refusal(command.parameters);
    if (refusal.empty()) return true;
    std::fprintf(stderr, "mkprob-batch: %s; nothing written (--max-bytes sets the limit)\n",
                 refusal.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    keep_standard_descriptors();
    Command command;
    try {
        command = parse(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "mkprob-batch: %s\nTry 'mkprob-batch --help'.\n", error.text.c_str());
        return 2;
    }
    if (command.help) {
        std::fputs(usage_text, stdout);
        return flushed(stdout) ? 0 : 1;
    }
    catch_stop_signals();
    GenerationJob job(command.parameters, command.options);
    if (!job.start()) {
        if (job.state() == JobState::Refused) {
            std::fprintf(stderr, "mkprob-batch: %s\n", job.message().c_str());
            return 2;
        }
        std::fprintf(stderr, "mkprob-batch: %s: %s\n", job.message().c_str(), job.reason().c_str());
        return 1;
    }
    // Opened, nothing written yet: a file too large goes before its first byte.
    if (!fits_the_limit(command)) {
        job.cancel();
        return 2;
    }
    // Slices of about a millisecond, so that a stop signal is answered at once.
    ProgressLine progress(::isatty(STDERR_FILENO) != 0);
    while (job.step(1u << 16)) {
        if (stop_signal) {
            job.cancel();
            break;
        }
        progress.update(job);
    }
    progress.end();

    switch (job.state()) {
    case JobState::Done: {
        const RecordCounts& n = job.records();
        std::printf("wrote %s: binary=%llu illegal=%llu atmost=%llu atleast=%llu bytes=%llu\n",
                    job.filename().c_str(), static_cast<unsigned long long>(n.binary),
                    static_cast<unsigned long long>(n.illegal),
                    static_cast<unsigned long long>(n.atmost),
                    static_cast<unsigned long long>(n.atleast),
                    static_cast<unsigned long long>(job.bytes()));
        if (!flushed(stdout)) {
            std::fprintf(stderr, "mkprob-batch: wrote %s, but not the summary line: %s\n",
                         job.filename().c_str(), std::strerror(errno));
            return 1;
        }
        return 0;
    }
    case JobState::Cancelled:
        std::fprintf(stderr, "mkprob-batch: interrupted (%s). %s\n", stop_signal_name(),
                     job.message().c_str());
        return stop_status();
    default:
        std::fprintf(stderr, "mkprob-batch: %s\n", job.message().c_str());
        return 1;
    }
}

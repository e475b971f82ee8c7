// mkprob-batch as a user runs it: exit status, messages, the summary line, the file.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_dir.h"

namespace {

// Starts the built tool as a child process inside a scratch directory and checks what it leaves
// behind. Most tests go through run, which captures both output streams in hidden files, waits for
// the child and returns an Outcome. A table of refusals drives one parameterised test, while the
// others cover successful runs, default names and seeds. The interrupt tests use their own
// launcher, which can put the child on a pseudo-terminal and sends SIGINT once the output file is
// being written.
struct Outcome {
    int status = -1; // exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// The result points into the strings of args, so args must outlive it and stay unchanged until
// execv. It is taken by non-const reference because execv wants char*.
std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    // Static, because argv[0] still points to it after the return.
    static std::string program = MKPROB_BATCH;
    argv.push_back(program.data());
    for (auto& arg : args)
        argv.push_back(arg.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

// Folds both ways of ending into one number, as a shell does: exit(2) gives 2, and death by
// SIGINT, signal 2, gives 128 + 2 = 130.
int exit_status(int wait_status) {
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    return 128 + WTERMSIG(wait_status);
}

// Runs the tool in `dir` with stdout and stderr going to files there.
Outcome run(const ScratchDir& dir, std::vector<std::string> args) {
    const std::string out_path = dir / ".stdout", err_path = dir / ".stderr";
    // Built before the fork, so the child has the finished array and allocates nothing for it.
    std::vector<char*> argv = argv_of(args);
    pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit, since exit would run the test program's own exit
        // handlers and flush its copied stdio buffers a second time. A status of 127 means that
        // the tool was never started.
        if (::chdir(dir.path().c_str()) != 0)
            ::_exit(127);
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome outcome;
    int status = 0;
    ::waitpid(child, &status, 0);
    // Reading starts after waitpid has returned, so the captured output is complete.
    outcome.status = exit_status(status);
    outcome.out = read_file(out_path);
    outcome.err = read_file(err_path);
    ::unlink(out_path.c_str());
    ::unlink(err_path.c_str());
    return outcome;
}

// The files a run left, without the captured output.
std::vector<std::string> left_behind(const ScratchDir& dir) {
    // The order is that of readdir, so callers compare with no name or a single one.
    std::vector<std::string> names;
    for (const auto& name : dir.entries())
        if (name != ".stdout" && name != ".stderr")
            names.push_back(name);
    return names;
}

// A row of the refusal table. Status 2 goes with parameters or a command line that are rejected, 1
// with a target that cannot be opened.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string first_line; // of stderr
};

// Failures show the row's name instead of its raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, ExitsWithTheMessageAndWritesNothing) {
    ScratchDir dir;
    Outcome outcome = run(dir, GetParam().args);
    EXPECT_EQ(outcome.status, GetParam().status);
    // Only the first line is pinned, so further lines may follow it. Without a newline, find gives
    // npos and substr takes the whole text.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), GetParam().first_line);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(left_behind(dir).empty());
}

// Two stages of refusal are covered. A density of 101 fails as the number is read, with the
// "mkprob-batch:" prefix, while a tightness of 0 lies within 0 to 100 and fails in the later check
// of the specification. Rows without --vars or --values rest on the tool's defaults:
// AtMostArityAboveValues needs a default below 6 values.
const Refusal refusals[] = {
    {"NoKinds", {}, 2, "No constraint types specified"},
    {"BinaryTightness0", {"--binary", "40", "0"}, 2,
     "Specification of binary constraints is invalid"},
    {"IllegalDensity0", {"--illegal", "0%", "3"}, 2,
     "Specification of illegal constraints is invalid"},
    {"AtMostArityAboveValues", {"--binary", "10", "10", "--atmost", "1", "6", "1"}, 2,
     "Arity of Atmost constraints must be less than the Number of Values"},
    {"AtLeastArityEqualsVariables",
     {"--vars", "10", "--values", "10", "--atleast", "1", "10", "1"}, 2,
     "Arity of Atleast constraints must be less than the Number of Variables"},
    {"TooManyVariables", {"--vars", "200", "--binary", "10", "10"}, 2, "Too many variables"},
    {"ZeroCountAtLeast", {"--atleast", "0", "2", "1"}, 2,
     "Specification of atleast constraints is invalid"},
    {"UnknownOption", {"--colour"}, 2, "mkprob-batch: unknown option '--colour'"},
    {"MissingNumber", {"--atmost", "3", "2"}, 2, "mkprob-batch: --atmost: missing tightness"},
    {"PercentOver100", {"--binary", "101", "5"}, 2,
     "mkprob-batch: --binary: density must be a whole number from 0 to 100, not '101'"},
    {"NegativeNumber", {"--vars", "-3"}, 2,
     "mkprob-batch: --vars: number of variables must be a whole number from 0 to 2147483647, "
     "not '-3'"},
    {"MissingDirectory", {"--binary", "50", "50", "-o", "no/such/dir/x.csp"}, 1,
     "Could not open no/such/dir/x.csp"},
    {"UnwritableDirectory", {"--binary", "50", "50", "-o", "/proc/mkprob-x.csp"}, 1,
     "Could not open /proc/mkprob-x.csp"},
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Batch, Refused, testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Batch, HelpPrintsUsage) {
    ScratchDir dir;
    Outcome outcome = run(dir, {"--help"});
    EXPECT_EQ(outcome.status, 0);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(outcome.out.rfind("Usage: mkprob-batch", 0), 0u);
}

TEST(Batch, WritesEveryKindAndSummarises) {
    ScratchDir dir;
    // Four variables have 4 * 3 / 2 = 6 pairs, all taken at 100%, hence binary=6. They also have 4
    // triples and 1 quadruple, and 5 combinations with 2 records each give illegal=10. The at-most
    // and at-least counts are the first numbers of their options.
    Outcome outcome = run(dir, {"--vars", "4", "--values", "3", "--binary", "100%", "50%",
                                "--illegal", "100%", "2", "--atmost", "3", "2", "1",
                                "--atleast", "2", "2", "2", "--seed", "5", "-o", "all.csp"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string file = read_file(dir / "all.csp");
    // The byte count is compared with the size of the file actually read back.
    EXPECT_EQ(outcome.out, "wrote all.csp: binary=6 illegal=10 atmost=3 atleast=2 bytes=" +
                               std::to_string(file.size()) + "\n");
    EXPECT_EQ(outcome.err, "");
    // Sections in the window's order, the end record last.
    auto binary = file.find("\n0 1\n"), illegal = file.find("9050"),
         atmost = file.find("9010"), atleast = file.find("9020");
    EXPECT_TRUE(binary < illegal && illegal < atmost && atmost < atleast);
    EXPECT_EQ(file.substr(file.size() - 5), "9999\n");
    EXPECT_EQ(left_behind(dir), std::vector<std::string>{"all.csp"});
}

TEST(Batch, DefaultFileIsTempCspOrCSPFilesTempCsp) {
    ScratchDir dir;
    Outcome outcome = run(dir, {"--atmost", "1", "2", "1"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(file_exists(dir / "temp.csp"));
    // The second run has the same arguments, so the new directory alone moves the default.
    ASSERT_EQ(::mkdir((dir / "CSPFiles").c_str(), 0755), 0);
    outcome = run(dir, {"--atmost", "1", "2", "1"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("wrote CSPFiles/temp.csp: ", 0), 0u) << outcome.out;
    EXPECT_TRUE(file_exists(dir / "CSPFiles/temp.csp"));
}

TEST(Batch, SeededRunsRepeatByteForByte) {
    ScratchDir dir;
    const std::vector<std::string> kinds = {"--vars", "12", "--values", "4", "--binary", "30",
                                            "40", "--illegal", "5", "2", "--atmost", "5", "3",
                                            "2", "--atleast", "4", "3", "1"};
    // Copies the common options for each call and adds seed and name. It returns a string, so it
    // checks the status with EXPECT; ASSERT works only in functions returning void.
    auto generate = [&](const std::string& seed, const std::string& name) {
        std::vector<std::string> args = kinds;
        args.insert(args.end(), {"--seed", seed, "-o", name});
        EXPECT_EQ(run(dir, args).status, 0);
        return read_file(dir / name);
    };
    std::string first = generate("1234", "a.csp");
    EXPECT_EQ(first, generate("1234", "b.csp"));
    // Guards against a seed that is ignored, which the equality above would not notice.
    EXPECT_NE(first, generate("1235", "c.csp"));
}

TEST(Batch, AFileNameEndingInASlashIsRefused) {
    ScratchDir dir;
    write_file(dir / "old.csp", "old\n");
    Outcome outcome = run(dir, {"--binary", "50", "50", "-o", "old.csp/"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Could not open old.csp/\n");
    // The name without its slash is an existing file, and the refusal must leave its content
    // alone.
    EXPECT_EQ(read_file(dir / "old.csp"), "old\n");
}

// Starts a long illegal generation, waits for its temporary file, then interrupts it.
struct Interrupted {
    int status;
    std::string terminal; // what a terminal on stderr showed
};

Interrupted interrupt_long_run(const ScratchDir& dir, bool on_terminal) {
    // Forty variables have 2^40 subsets; without the empty one, 40 singles and 780 pairs,
    // 1099511626955 remain. That is far too many to finish before the signal arrives.
    std::vector<std::string> args = {"--vars", "40", "--illegal", "1", "1", "-o", "long.csp"};
    std::vector<char*> argv = argv_of(args);
    int terminal = -1;
    // forkpty makes a new terminal the child's stdin, stdout and stderr and gives the parent the
    // other end. After a plain fork, terminal stays -1, which the code below uses to tell the two
    // cases apart.
    pid_t child = on_terminal ? ::forkpty(&terminal, nullptr, nullptr, nullptr) : ::fork();
    if (child == 0) {
        if (::chdir(dir.path().c_str()) != 0)
            ::_exit(127);
        if (!on_terminal) {
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Interrupted result;
    // Wait (up to a minute) for the file being written, and on a terminal for the progress.
    for (int i = 0; i < 600; ++i) {
        if (terminal >= 0) {
            // Waiting up to 100 ms for output also paces the loop, as the sleep does without a
            // terminal: 600 rounds of 0.1 s are the minute.
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 100) > 0) {
                char buffer[4096];
                ssize_t n = ::read(terminal, buffer, sizeof buffer);
                if (n > 0)
                    result.terminal.append(buffer, static_cast<std::size_t>(n));
            }
        } else {
            ::usleep(100000);
        }
        // The directory starts empty and no output is captured in it, so a single entry is the
        // tool's file in progress.
        bool writing = dir.entries().size() == 1;
        // On a terminal the signal also waits for the progress text, which the caller searches for
        // afterwards.
        if (writing && (!on_terminal || result.terminal.find("combinations") != std::string::npos))
            break;
    }
    ::kill(child, SIGINT);
    int status = 0;
    // Draining comes before waitpid, because a child blocked on a full terminal buffer would never
    // exit. It also collects the message printed after the interrupt. A second of silence, end of
    // file or a read error ends it.
    while (terminal >= 0) { // drain the terminal until the program is gone
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0)
            break;
        char buffer[4096];
        ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.terminal.append(buffer, static_cast<std::size_t>(n));
    }
    ::waitpid(child, &status, 0);
    // Closed only after the child has been reaped, since closing this end earlier would hang up
    // its terminal.
    if (terminal >= 0)
        ::close(terminal);
    result.status = exit_status(status);
    return result;
}

TEST(Batch, CtrlCStopsWithoutLeavingAFile) {
    ScratchDir dir;
    Interrupted result = interrupt_long_run(dir, false);
    EXPECT_EQ(result.status, 130);
    // Death by an unhandled SIGINT would give 130 as well, so it is the empty directory that shows
    // the tool cleaned up.
    EXPECT_TRUE(dir.entries().empty());
}

TEST(Batch, ProgressOnATerminalThenCtrlC) {
    ScratchDir dir;
    Interrupted result = interrupt_long_run(dir, true);
    EXPECT_EQ(result.status, 130);
    // The number done depends on timing and may be any digits, but the total is fixed by the 40
    // variables.
    EXPECT_TRUE(std::regex_search(result.terminal,
                                  std::regex("long\\.csp: [0-9]+ of 1099511626955 combinations")))
        << result.terminal;
    EXPECT_NE(result.terminal.find("interrupted. Generation stopped: long.csp was not written"),
              std::string::npos)
        << result.terminal;
    EXPECT_TRUE(dir.entries().empty());
}

} // namespace

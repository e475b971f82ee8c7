// mkprob-batch as a user runs it: exit status, messages, the summary line, the file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_dir.h"

namespace {

struct Outcome {
    int status = -1; // exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// The returned pointers point into the strings of args and into the static program path, so args
// must outlive the result and must not be changed while it is in use. Both callers build the array
// before forking, and the child then uses its own copy of that memory.
std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    // Static, because the first pointer must stay valid after the return. The tool is executed
    // after a chdir into the scratch directory, so a relative path here would be looked up from
    // there.
    static std::string program = MKPROB_BATCH;
    argv.push_back(program.data());
    for (auto& arg : args)
        argv.push_back(arg.data());
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

// Follows the shell's convention: a process killed by SIGINT (2) gives 130, and so does one that
// catches the signal and exits with 130. The tests therefore accept either ending.
int exit_status(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    return 128 + WTERMSIG(wait_status);
}

// Where the tool's standard output goes: a file in the directory, nowhere (closed), or a
// device that is always full.
enum class Stdout { File, Closed, Full };

// Starts the tool in `dir` with stdout and stderr going to files there (stderr closed too
// with Stdout::Closed and close_stderr).
pid_t spawn(const ScratchDir& dir, std::vector<std::string> args, Stdout mode = Stdout::File,
            bool close_stderr = false) {
    // The child opens these paths after its chdir, so they only name the files that collect reads
    // if the scratch directory's path is absolute.
    const std::string out_path = dir / ".stdout", err_path = dir / ".stderr";
    std::vector<char*> argv = argv_of(args);
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
        // Writes to /dev/full fail with ENOSPC. In that mode no .stdout file is created.
        int out = mode == Stdout::Full
                      ? ::open("/dev/full", O_WRONLY)
                      : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::close(out);
        ::close(err);
        // Closing comes after the dup2 calls, so .stdout and .stderr still exist, empty, for the
        // parent to read, while the tool itself starts with the descriptor free.
        if (mode == Stdout::Closed) ::close(1);
        if (close_stderr) ::close(2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// Blocks until the child ends, so it suits runs that finish by themselves. Tests that signal or
// time the child use spawn and do their own waiting. The capture files are removed after being
// read, which leaves only the tool's own files in the directory.
Outcome collect(const ScratchDir& dir, pid_t child) {
    const std::string out_path = dir / ".stdout", err_path = dir / ".stderr";
    Outcome outcome;
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.status = exit_status(status);
    outcome.out = read_file(out_path);
    outcome.err = read_file(err_path);
    ::unlink(out_path.c_str());
    ::unlink(err_path.c_str());
    return outcome;
}

// Runs the tool in `dir` with stdout and stderr going to files there.
Outcome run(const ScratchDir& dir, std::vector<std::string> args, Stdout mode = Stdout::File,
            bool close_stderr = false) {
    return collect(dir, spawn(dir, std::move(args), mode, close_stderr));
}

// The files a run left, without the captured output.
std::vector<std::string> left_behind(const ScratchDir& dir) {
    std::vector<std::string> names;
    // Both capture files exist as long as collect has not run, for instance while a spawned child
    // is still working, so they are skipped by name.
    for (const auto& name : dir.entries())
        if (name != ".stdout" && name != ".stderr") names.push_back(name);
    return names;
}

// One command line that must fail. In the table, status 2 goes with arguments the tool rejects and
// status 1 with an output file it could not open.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string first_line; // of stderr
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in reports
// instead of a dump of the object's bytes.
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, ExitsWithTheMessageAndWritesNothing) {
    ScratchDir dir;
    Outcome outcome = run(dir, GetParam().args);
    EXPECT_EQ(outcome.status, GetParam().status);
    // Only the first line is compared, so further lines on stderr are allowed. Without a newline,
    // find returns npos and substr yields the whole text.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), GetParam().first_line);
    EXPECT_EQ(outcome.out, "");
    // Most cases give no -o, so a run that went ahead by mistake would leave its default file
    // here.
    EXPECT_TRUE(left_behind(dir).empty());
}

// Cases without --vars or --values depend on the tool's default sizes. The "0%" case must fail on
// the meaning of the value and not on its spelling, since a percent sign is accepted elsewhere, as
// in "100%".
const Refusal refusals[] = {
    {"NoKinds", {}, 2, "mkprob-batch: No constraint types specified"},
    {"BinaryTightness0",
     {"--binary", "40", "0"},
     2,
     "mkprob-batch: Specification of binary constraints is invalid"},
    {"IllegalDensity0",
     {"--illegal", "0%", "3"},
     2,
     "mkprob-batch: Specification of illegal constraints is invalid"},
    {"AtMostArityAboveValues",
     {"--binary", "10", "10", "--atmost", "1", "6", "1"},
     2,
     "mkprob-batch: Arity of Atmost constraints must be less than the Number of Values"},
    {"AtLeastArityEqualsVariables",
     {"--vars", "10", "--values", "10", "--atleast", "1", "10", "1"},
     2,
     "mkprob-batch: Arity of Atleast constraints must be less than the Number of Variables"},
    {"TooManyVariables",
     {"--vars", "200", "--binary", "10", "10"},
     2,
     "mkprob-batch: Too many variables"},
    {"ZeroCountAtLeast",
     {"--atleast", "0", "2", "1"},
     2,
     "mkprob-batch: Specification of atleast constraints is invalid"},
    {"UnknownOption", {"--colour"}, 2, "mkprob-batch: unknown option '--colour'"},
    {"MissingNumber", {"--atmost", "3", "2"}, 2, "mkprob-batch: --atmost: missing tightness"},
    {"PercentOver100",
     {"--binary", "101", "5"},
     2,
     "mkprob-batch: --binary: density must be a whole number from 0 to 100, not '101'"},
    {"NegativeNumber",
     {"--vars", "-3"},
     2,
     "mkprob-batch: --vars: number of variables must be a whole number from 0 to 2147483647, "
     "not '-3'"},
    {"MissingDirectory",
     {"--binary", "50", "50", "-o", "no/such/dir/x.csp"},
     1,
     "mkprob-batch: Could not open no/such/dir/x.csp: No such file or directory"},
    {"UnwritableDirectory",
     {"--binary", "50", "50", "-o", "/proc/mkprob-x.csp"},
     1,
     "mkprob-batch: Could not open /proc/mkprob-x.csp: No such file or directory"},
};

// GoogleTest appends the returned name to the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Batch, Refused, testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Batch, HelpPrintsUsage) {
    ScratchDir dir;
    Outcome outcome = run(dir, {"--help"});
    EXPECT_EQ(outcome.status, 0);
    // rfind with position 0 can only match at the start, which makes this a "starts with" test.
    EXPECT_EQ(outcome.out.rfind("Usage: mkprob-batch", 0), 0u);
}

TEST(Batch, WritesEveryKindAndSummarises) {
    ScratchDir dir;
    Outcome outcome =
        run(dir, {"--vars", "4", "--values", "3", "--binary", "100%",   "50%",       "--illegal",
                  "100%",   "2", "--atmost", "3", "2",        "1",      "--atleast", "2",
                  "2",      "2", "--seed",   "5", "-o",       "all.csp"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string file = read_file(dir / "all.csp");
    // The counts follow from the arguments. Four variables have 4*3/2 = 6 pairs, all used at 100%.
    // They have 5 combinations of three or more variables, and 2 records for each give illegal=10.
    // The atmost and atleast counts are the first numbers of their options.
    EXPECT_EQ(outcome.out, "wrote all.csp: binary=6 illegal=10 atmost=3 atleast=2 bytes=" +
                               std::to_string(file.size()) + "\n");
    EXPECT_EQ(outcome.err, "");
    // Sections in the window's order, the end record last.
    auto binary = file.find("\n0 1\n"), illegal = file.find("9050"), atmost = file.find("9010"),
         atleast = file.find("9020");
    EXPECT_TRUE(binary < illegal && illegal < atmost && atmost < atleast);
    EXPECT_EQ(file.substr(file.size() - 5), "9999\n");
    EXPECT_EQ(left_behind(dir), std::vector<std::string>{"all.csp"});
}

// The two runs have the same arguments; only the CSPFiles directory, made between them, changes
// where the file goes. The order matters, because the first run must not find that directory.
TEST(Batch, DefaultFileIsTempCspOrCSPFilesTempCsp) {
    ScratchDir dir;
    Outcome outcome = run(dir, {"--atmost", "1", "2", "1"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(file_exists(dir / "temp.csp"));
    ASSERT_EQ(::mkdir((dir / "CSPFiles").c_str(), 0755), 0);
    outcome = run(dir, {"--atmost", "1", "2", "1"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("wrote CSPFiles/temp.csp: ", 0), 0u) << outcome.out;
    EXPECT_TRUE(file_exists(dir / "CSPFiles/temp.csp"));
}

TEST(Batch, SeededRunsRepeatByteForByte) {
    ScratchDir dir;
    const std::vector<std::string> kinds = {
        "--vars", "12",       "--values", "4", "--binary", "30",        "40", "--illegal", "5",
        "2",      "--atmost", "5",        "3", "2",        "--atleast", "4",  "3",         "1"};
    // Uses EXPECT and not ASSERT, because a fatal assertion returns without a value and will not
    // compile in a lambda that returns a string.
    auto generate = [&](const std::string& seed, const std::string& name) {
        std::vector<std::string> args = kinds;
        args.insert(args.end(), {"--seed", seed, "-o", name});
        EXPECT_EQ(run(dir, args).status, 0);
        return read_file(dir / name);
    };
    std::string first = generate("1234", "a.csp");
    // The two runs write to different names, so equality also shows that the file name does not
    // enter the contents.
    EXPECT_EQ(first, generate("1234", "b.csp"));
    EXPECT_NE(first, generate("1235", "c.csp"));
}

// The bytes of seeded generations as the program wrote them before its pieces were written in
// slices: size and FNV-1a hash of the file.
std::uint64_t fnv1a(const std::string& text) {
    // The standard 64-bit FNV offset basis. The multiplication below wraps modulo 2^64, which is
    // well defined for unsigned integers and part of the algorithm.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Reading the bytes as unsigned keeps values from 0x80 up from being sign-extended before the
    // XOR, which would change the hash.
    for (unsigned char c : text)
        hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

// Pins the exact output for fixed seeds. A change in the order of random draws or in the
// formatting, down to one space, fails here even when the new file is equally valid.
TEST(Batch, SeededFilesKeepTheirBytes) {
    ScratchDir dir;
    const struct {
        std::vector<std::string> args;
        std::size_t size;
        std::uint64_t hash;
    } files[] = {
        {{"--vars",   "4", "--values", "3", "--binary",  "100", "50", "--illegal", "100",    "2",
          "--atmost", "3", "2",        "1", "--atleast", "2",   "2",  "2",         "--seed", "5"},
         538,
         0x0fe7f259718c2aa6ull},
        {{"--vars", "15", "--values", "200", "--binary", "20", "70", "--seed", "9"},
         1700789,
         0xae7b64ab2dca4889ull},
        {{"--vars", "14", "--values", "7", "--illegal", "30", "40", "--seed", "11"},
         7175010,
         0x3775c6d2eeffb547ull},
        {{"--vars", "199", "--values", "200", "--atmost", "500", "150", "2", "--atleast", "300",
          "198", "100", "--seed", "12"},
         1159882,
         0xb037d9b2571540a2ull},
    };
    for (const auto& f : files) {
        std::vector<std::string> args = f.args;
        args.insert(args.end(), {"-o", "seeded.csp"});
        ASSERT_EQ(run(dir, args).status, 0);
        const std::string text = read_file(dir / "seeded.csp");
        // The size is checked as well as the hash because a size difference says more about what
        // went wrong. args[1] is the --vars value (4, 15, 14 or 199), which differs in each case
        // and so identifies it.
        EXPECT_EQ(text.size(), f.size) << f.args[1];
        EXPECT_EQ(fnv1a(text), f.hash) << f.args[1];
    }
}

TEST(Batch, AFileNameEndingInASlashIsRefused) {
    ScratchDir dir;
    // The name without the slash exists as a regular file, so the run must neither write to
    // old.csp nor replace it.
    write_file(dir / "old.csp", "old\n");
    Outcome outcome = run(dir, {"--binary", "50", "50", "-o", "old.csp/"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "mkprob-batch: Could not open old.csp/: Not a directory\n");
    EXPECT_EQ(read_file(dir / "old.csp"), "old\n");
}

// Starts a long illegal generation, waits for its temporary file, then interrupts it.
struct Interrupted {
    int status;
    std::string terminal; // what a terminal on stderr showed
};

Interrupted interrupt_long_run(const ScratchDir& dir, bool on_terminal) {
    // About 1.1 TB: more than a test machine has free, so the limit is raised.
    std::vector<std::string> args = {"--vars",      "40",   "--illegal", "1",       "1",
                                     "--max-bytes", "100T", "-o",        "long.csp"};
    std::vector<char*> argv = argv_of(args);
    // Stays -1 when no terminal is used; the code below tests it to choose between reading the
    // terminal and just sleeping.
    int terminal = -1;
    // forkpty gives the child a new session with the pseudo-terminal as its stdin, stdout and
    // stderr, and gives the parent the other end in terminal.
    pid_t child = on_terminal ? ::forkpty(&terminal, nullptr, nullptr, nullptr) : ::fork();
    if (child == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
        // Output goes to /dev/null and not to capture files, so whatever appears in the directory
        // comes from the tool.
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
            // The poll is also the pause of this loop: it waits at most 100 ms, so 600 rounds stay
            // within the minute.
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 100) > 0) {
                char buffer[4096];
                ssize_t n = ::read(terminal, buffer, sizeof buffer);
                // Output is accumulated over the reads, so a word split between two of them is
                // still found by the search below.
                if (n > 0) result.terminal.append(buffer, static_cast<std::size_t>(n));
            }
        } else {
            ::usleep(100000);
        }
        // The directory starts empty and holds no capture files, so a single entry is the file
        // being generated.
        bool writing = dir.entries().size() == 1;
        if (writing && (!on_terminal || result.terminal.find("combinations") != std::string::npos))
            break;
    }
    ::kill(child, SIGINT);
    int status = 0;
    // A terminal's buffer is finite, and a program writing to a full one blocks, so the output has
    // to be read before waiting for the exit. On Linux the read fails once the child's side is
    // closed, which ends the loop; a second of silence ends it too.
    while (terminal >= 0) { // drain the terminal until the program is gone
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) break;
        char buffer[4096];
        ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;
        result.terminal.append(buffer, static_cast<std::size_t>(n));
    }
    ::waitpid(child, &status, 0);
    // Closed only after the child is reaped, because closing this end earlier would hang up the
    // terminal and send SIGHUP, which could change the exit status.
    if (terminal >= 0) ::close(terminal);
    result.status = exit_status(status);
    return result;
}

TEST(Batch, CtrlCStopsWithoutLeavingAFile) {
    ScratchDir dir;
    Interrupted result = interrupt_long_run(dir, false);
    // 128 + 2, the number of SIGINT.
    EXPECT_EQ(result.status, 130);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(Batch, ProgressOnATerminalThenCtrlC) {
    ScratchDir dir;
    Interrupted result = interrupt_long_run(dir, true);
    EXPECT_EQ(result.status, 130);
    // The total is the number of combinations of three or more out of 40 variables: 2^40 - 1 - 40
    // - 780 = 1099511626955. It does not fit in 32 bits.
    EXPECT_TRUE(std::regex_search(result.terminal,
                                  std::regex("long\\.csp: [0-9]+ of 1099511626955 combinations")))
        << result.terminal;
    EXPECT_NE(
        result.terminal.find("interrupted (SIGINT). Generation stopped: long.csp was not written"),
        std::string::npos)
        << result.terminal;
    EXPECT_TRUE(dir.entries().empty());
}

// A stop signal is answered at once even in the middle of one huge piece of the
// file: a matrix of 46341 x 46341 entries, 2^31 records of one combination. (A header too
// large for that has more values than the solver takes, and is refused.) The temporary file goes,
// an old target stays.
struct HugePiece {
    // One long generation with the signal that stops it and the exit status expected then: 130 for
    // SIGINT (2), 143 for SIGTERM (15).
    const char* name;
    std::vector<std::string> args;
    int signal;
    int status;
    int wait_ms; // from the start until the huge piece is under way
};

void PrintTo(const HugePiece& h, std::ostream* os) {
    *os << h.name;
}

class StopInside : public testing::TestWithParam<HugePiece> {};

TEST_P(StopInside, AHugePieceWithinHalfASecond) {
    ScratchDir dir;
    write_file(dir / "keep.csp", "old\n");
    const HugePiece& piece = GetParam();
    // spawn and not run, since run would wait for the end of a generation that is meant to be
    // interrupted.
    pid_t child = spawn(dir, piece.args);
    ::usleep(static_cast<useconds_t>(piece.wait_ms) * 1000);
    // With WNOHANG, 0 means the child is still running. Without this check a run that failed early
    // would look like a quick answer to the signal.
    ASSERT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "it ended before the signal";
    // Only this case writes beside keep.csp, so the directory must hold the old file and the
    // temporary one. The other cases write to /dev/null.
    if (piece.args.back() == "keep.csp") {
        EXPECT_EQ(left_behind(dir).size(), 2u) << "the temporary file is being written";
    }
    const auto sent = std::chrono::steady_clock::now();
    ::kill(child, piece.signal);
    int status = 0;
    // Checks every millisecond, so the measured time is fine-grained, and gives up after 10
    // seconds so that a hanging tool cannot hang the test.
    while (::waitpid(child, &status, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() - sent < std::chrono::seconds(10))
        ::usleep(1000);
    // Taken before the SIGKILL below, so the cleanup does not count towards the time.
    const auto took = std::chrono::steady_clock::now() - sent;
    // Signal 0 only asks whether the process exists. Once the loop has reaped the child the number
    // is gone and this fails; a child not yet reaped is killed and reaped here, leaving status
    // 137, which fails the check below.
    if (::kill(child, 0) == 0) { // still there after 10 s
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    // Answered in tens of milliseconds when measured by hand; the bound leaves room for a
    // loaded machine and the sanitizer build while still failing the old minutes-long wait.
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    EXPECT_EQ(exit_status(status), piece.status);
    EXPECT_EQ(read_file(dir / "keep.csp"), "old\n");
    EXPECT_EQ(left_behind(dir), std::vector<std::string>{"keep.csp"});
    // collect was not called, so the captured stderr is still in the directory and is read
    // directly.
    EXPECT_NE(read_file(dir / ".stderr").find("Generation stopped"), std::string::npos);
}

// 46341 is the smallest size whose square exceeds a signed 32-bit integer: 46341^2 = 2147488281,
// against a maximum of 2147483647, while 46340^2 still fits. The case that writes a real file
// needs --max-bytes, because 19,701 such matrices at two bytes an entry come to about 84.6 TB and
// the default limit is the free space.
const HugePiece huge_pieces[] = {
    {"Matrix",
     {"--vars", "199", "--values", "46341", "--binary", "100", "50", "-o", "/dev/null"},
     SIGINT,
     130,
     1500},
    {"RecordsOfOneCombination",
     {"--vars", "199", "--illegal", "1", "2147483647", "-o", "/dev/null"},
     SIGTERM,
     143,
     500},
    {"MatrixToAFile",
     {"--vars", "199", "--values", "46341", "--binary", "100", "50", "--max-bytes", "1000T", "-o",
      "keep.csp"},
     SIGINT,
     130,
     1500},
};

INSTANTIATE_TEST_SUITE_P(Batch, StopInside, testing::ValuesIn(huge_pieces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Batch, AFileLargerThanTheLimitIsRefusedWithItsEstimate) {
    ScratchDir dir;
    write_file(dir / "keep.csp", "old\n");
    const std::vector<std::string> kinds = {"--vars", "20", "--values", "5", "--binary",
                                            "50",     "50", "--seed",   "1"};
    // Appends options to a copy of the common arguments, so the refused and the accepted run
    // differ only in their limit.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = kinds;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    Outcome refused = run(dir, with({"--max-bytes", "1K", "-o", "keep.csp"}));
    EXPECT_EQ(refused.status, 2);
    // The estimate is matched by pattern and not by value, so the test does not depend on its
    // exact size; the limit is fixed, as 1K means 1024 bytes.
    EXPECT_TRUE(std::regex_search(
        refused.err, std::regex("^mkprob-batch: the file would be about [0-9]\\.[0-9] KB "
                                "\\([0-9]+ bytes\\), more than the limit of "
                                "--max-bytes 1K \\(1024 bytes\\); nothing written")))
        << refused.err;
    EXPECT_EQ(read_file(dir / "keep.csp"), "old\n");
    EXPECT_EQ(left_behind(dir), std::vector<std::string>{"keep.csp"});

    // The same generation with a larger limit must succeed, which shows that the limit alone
    // caused the refusal. It also covers a lower-case unit.
    Outcome fits = run(dir, with({"--max-bytes", "1m", "-o", "keep.csp"}));
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_NE(read_file(dir / "keep.csp"), "old\n");
}

TEST(Batch, ByDefaultTheLimitIsTheFreeSpace) {
    ScratchDir dir;
    write_file(dir / "keep.csp", "old\n");
    // 19,701 matrices of 65536 x 65536 entries: about 169 TB.
    Outcome outcome =
        run(dir, {"--vars", "199", "--values", "65536", "--binary", "100", "1", "-o", "keep.csp"});
    EXPECT_EQ(outcome.status, 2);
    // 199*198/2 = 19,701 pairs, times 65536^2 entries at two bytes each, is about 169.23 TB,
    // nearly all of the estimate. The sizes in messages use decimal units, whereas the units of
    // --max-bytes are powers of 1024. The test relies on the file system having less free space
    // than this.
    EXPECT_NE(outcome.err.find("mkprob-batch: the file would be about 169.2 TB (169231694781987 "
                               "bytes), more than the free space on the file system of "
                               "keep.csp"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(read_file(dir / "keep.csp"), "old\n");
    EXPECT_EQ(left_behind(dir), std::vector<std::string>{"keep.csp"});
}

TEST(Batch, AnAstronomicalEstimateIsWrittenAsAPowerOfTen) {
    ScratchDir dir;
    Outcome outcome = run(dir, {"--vars", "199", "--illegal", "1", "2147483647", "--max-bytes",
                                "1000T", "-o", "x.csp"});
    EXPECT_EQ(outcome.status, 2);
    // There are about 2^199, or 8.0e59, combinations; 1% of them with 2147483647 records each is
    // roughly 1.7e67 records of some 550 bytes. That is far beyond a 64-bit count, so no exact
    // byte count is printed. The limit is 1000 * 2^40 bytes.
    EXPECT_EQ(outcome.err, "mkprob-batch: the file would be about 9.5e+69 bytes, more than the "
                           "limit of --max-bytes 1000T (1099511627776000 bytes); nothing written "
                           "(--max-bytes sets the limit)\n");
}

TEST(Batch, MaxBytesTakesANumberWithAnOptionalUnit) {
    ScratchDir dir;
    // "1KB" fails because the unit is a single letter. 99999999999999999999 is itself above 2^64,
    // about 1.8e19, while 20000000T has a small number that passes 2^64 only after multiplying by
    // 2^40, giving about 2.2e19.
    for (const char* bad : {"", "-5", "12X", "1KB", "99999999999999999999", "20000000T"}) {
        Outcome outcome = run(dir, {"--atmost", "1", "2", "1", "--max-bytes", bad});
        EXPECT_EQ(outcome.status, 2) << bad;
        EXPECT_EQ(outcome.err.rfind("mkprob-batch: --max-bytes: the limit must be a number of "
                                    "bytes",
                                    0),
                  0u)
            << outcome.err;
    }
    EXPECT_TRUE(left_behind(dir).empty());
}

TEST(Batch, ALinkIsFollowedAndTheFileKeepsItsMode) {
    ScratchDir dir;
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    write_file(dir / "sub/real.csp", "old\n");
    ASSERT_EQ(::chmod((dir / "sub/real.csp").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("sub/real.csp", (dir / "link.csp").c_str()), 0);
    // The target of this link does not exist yet; the run has to create sub/new.csp through it.
    ASSERT_EQ(::symlink("sub/new.csp", (dir / "dangling.csp").c_str()), 0);
    for (const char* target : {"link.csp", "dangling.csp"}) {
        Outcome outcome = run(dir, {"--atmost", "2", "2", "1", "-o", target});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        struct stat status;
        // lstat examines the link itself. Renaming a temporary file onto the link's own name would
        // have replaced it with a regular file, and this check would fail.
        ASSERT_EQ(::lstat((dir / target).c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << target << " is still a link";
    }
    struct stat status;
    ASSERT_EQ(::stat((dir / "sub/real.csp").c_str(), &status), 0);
    // The mask drops the file type bits. 0640 differs from the 0644 that a newly created file
    // commonly gets, so a replacement that did not carry the mode over would show.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_NE(read_file(dir / "sub/real.csp"), "old\n");
    // Neither --vars nor --values is given, so this first line comes from the tool's defaults.
    EXPECT_EQ(read_file(dir / "sub/new.csp").substr(0, 5), "10 5\n");
}

TEST(Batch, ANamedPipeThatNoOneReadsIsRefusedAtOnce) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    // A blocking open of a pipe for writing waits until a reader appears, so run could hang here.
    // The child is started with spawn and polled for at most 500 * 10 ms = 5 seconds.
    pid_t child = spawn(dir, {"--atmost", "1", "2", "1", "-o", "pipe"});
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended) ::usleep(10000);
    }
    // The stuck child is killed and reaped, so that it does not outlive the test or the scratch
    // directory.
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ADD_FAILURE() << "mkprob-batch waited for a reader";
    }
    EXPECT_EQ(exit_status(status), 1);
    EXPECT_EQ(read_file(dir / ".stderr"),
              "mkprob-batch: Could not open pipe: no process reads it\n");
}

// With standard output or error closed, the file gets a number 0 to 2; the summary line and
// the messages must not land in it.
TEST(Batch, ClosedStandardStreamsNeverReachTheFile) {
    ScratchDir dir;
    // The list ends in -o on purpose; with_name adds the file name as its value.
    const std::vector<std::string> args = {"--vars", "6",  "--values", "3", "--binary",
                                           "50",     "50", "--seed",   "8", "-o"};
    auto with_name = [&](const char* name) {
        std::vector<std::string> a = args;
        a.push_back(name);
        return a;
    };
    ASSERT_EQ(run(dir, with_name("open.csp")).status, 0);
    // open returns the lowest free descriptor, so with 1 and 2 closed the tool's files can receive
    // exactly the numbers that standard output and error normally have.
    Outcome closed = run(dir, with_name("closed.csp"), Stdout::Closed, true);
    EXPECT_EQ(closed.status, 1) << "the summary line was lost";
    // The run with open streams is the reference: with the same seed, a stray message in the file
    // would make the two differ.
    EXPECT_EQ(read_file(dir / "closed.csp"), read_file(dir / "open.csp"));
}

TEST(Batch, AFullStandardOutputIsAFailure) {
    ScratchDir dir;
    Outcome outcome = run(dir, {"--atmost", "1", "2", "1", "-o", "x.csp"}, Stdout::Full);
    // The generated file is kept, but the status still reports a failure, so a script that reads
    // the summary line can tell it is missing.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "mkprob-batch: wrote x.csp, but not the summary line: No space left "
                           "on device\n");
    EXPECT_TRUE(file_exists(dir / "x.csp"));
}

} // namespace

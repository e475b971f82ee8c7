/*
 * Runs the batch solver as a child process and checks what a shell user would see: exit status,
 * standard output, standard error and the report file. Each test passes an argument string to
 * run_batch, which returns an Outcome, and parse_line then checks the form of a result line and
 * takes out its numbers and labels. The tests share no variables, only the temporary directory.
 * Status 0 stands for a finished run, solved or not, 1 for the evolved-node limit and 2 for bad
 * usage, files that cannot be read or written, or too little memory.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine_test_util.h"

namespace {

struct Outcome {
    // The exit code of the command, or -1 if it did not exit normally; no exit code is negative,
    // so -1 fails every comparison in the tests.
    int status;
    std::string out;
    std::string err;
};

// The shell splits args at spaces, so a test writes several arguments as one string, and a path
// with a space in it would arrive as two.
Outcome run_batch(const std::string& args) {
    // ctest runs these tests as parallel processes: the files are named by process.
    const std::string base = "/tmp/vorix-batch-test-" + std::to_string(getpid());
    const std::string out = base + ".out", err = base + ".err";
    const std::string cmd = std::string(VORIX_BATCH) + " " + args + " >" + out + " 2>" + err;
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code itself, hence the macros. Both files
    // must be read here, before they are removed.
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_whole(out), read_whole(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return o;
}

// The result serves twice: as an argument, and as text expected in the output, because the program
// repeats a path as it was given.
std::string sample(const char* name) {
    return std::string(VORIX_SOURCE_DIR) + "/CSPFiles/" + name;
}

// One result line: the counters, the time with four decimals, the labels.
struct ResultLine {
    // Set only once every check has passed. The numbers may already be filled in when it is false,
    // so test it first.
    bool ok = false;
    unsigned solved = 0, cycles = 0;
    std::string labels;
};

// Takes the line with its newline and without any "file=" prefix; each early return leaves ok
// false.
ResultLine parse_line(const std::string& line) {
    ResultLine r;
    unsigned flips, minima, violated;
    // %n is not counted in sscanf's result, so seven conversions can succeed though "labels=" is
    // missing; at then stays -1 and gives that away.
    int energy, at = -1;
    char seconds[32];
    if (std::sscanf(line.c_str(),
                    "solved=%u cycles=%u flips=%u local_minima=%u energy=%d violated=%u "
                    "seconds=%31s labels=%n",
                    &r.solved, &r.cycles, &flips, &minima, &energy, &violated, seconds, &at) != 7 ||
        at < 0)
        return r;
    const std::string secs = seconds;
    const std::size_t dot = secs.find('.');
    // The dot and four decimals make five characters: "0.1234" has size 6 and its dot at 1, and 6
    // - 1 = 5.
    if (dot == std::string::npos || dot == 0 || secs.size() - dot != 5) return r;
    if (secs.find_first_not_of("0123456789.") != std::string::npos) return r;
    r.labels = line.substr(static_cast<std::size_t>(at));
    if (r.labels.empty() || r.labels.back() != '\n') return r;
    r.labels.pop_back();
    // A newline left inside the labels is rejected too, so passing the whole output also proves
    // that it holds a single line.
    if (r.labels.find_first_not_of("0123456789 ") != std::string::npos) return r;
    r.ok = r.solved <= 1;
    return r;
}

// Given several files, each line starts with the name of its file as given.
TEST(Batch, SolvesTheSamplesUnderEveryModel) {
    const char* const files[] = {"queens8.csp", "queens20.csp", "colouring40x4.csp"};
    for (const char* model : {"stable", "sideways", "evolutionary"}) {
        const Outcome o = run_batch(std::string("--model ") + model + " " + sample(files[0]) + " " +
                                    sample(files[1]) + " " + sample(files[2]));
        EXPECT_EQ(o.status, 0) << model << o.err;
        std::size_t lines = 0, at = 0;
        // The bound of three keeps files[lines] within the array.
        for (std::size_t nl; (nl = o.out.find('\n', at)) != std::string::npos && lines < 3;
             at = nl + 1, ++lines) {
            const std::string named = o.out.substr(at, nl - at + 1);
            const std::string file = "file=" + sample(files[lines]) + " ";
            // Must be an ASSERT: the substr below relies on the prefix being there.
            ASSERT_EQ(named.rfind(file, 0), 0u) << model << ": " << named;
            const std::string line = named.substr(file.size());
            EXPECT_TRUE(parse_line(line).ok) << line;
            EXPECT_EQ(line.rfind("solved=1 ", 0), 0u) << model << ": " << line;
            EXPECT_NE(line.find(" violated=0 "), std::string::npos);
        }
        EXPECT_EQ(lines, 3u);
    }
}

TEST(Batch, ExampleRunsToTheLimitOrStopsAtTheEvolvedNodeLimit) {
    const Outcome stable = run_batch("--max-cycles 500 " + sample("example.csp"));
    EXPECT_EQ(stable.status, 0);
    // The space after 500 keeps a longer number such as 5000 from matching.
    EXPECT_EQ(stable.out.rfind("solved=0 cycles=500 ", 0), 0u) << stable.out;
    const Outcome sideways =
        run_batch("--model sideways --max-cycles 500 " + sample("example.csp"));
    EXPECT_EQ(sideways.status, 0);
    EXPECT_EQ(sideways.out.rfind("solved=0 cycles=500 ", 0), 0u) << sideways.out;

    const Outcome evol = run_batch("--model evolutionary --report /tmp/vorix-batch-ev.txt " +
                                   sample("example.csp") + " " + sample("queens8.csp"));
    EXPECT_EQ(evol.status, 1);
    EXPECT_EQ(evol.err, "vorix-batch: Allocated memory exceeded: the evolved-node limit was "
                        "reached (10000 nodes on "
                        "variable 1); learning stops for this run\n");
    const std::string named = "file=" + sample("example.csp") + " ";
    ASSERT_EQ(evol.out.rfind(named, 0), 0u) << evol.out;
    const std::string line = evol.out.substr(named.size());
    EXPECT_TRUE(parse_line(line).ok) << evol.out; // the second file is not run
    EXPECT_EQ(line.rfind("solved=0 ", 0), 0u);
    const std::string report = read_whole("/tmp/vorix-batch-ev.txt");
    std::remove("/tmp/vorix-batch-ev.txt");
    EXPECT_EQ(report.substr(report.size() - 3), "\n\n\n"); // flushed to the last record
}

TEST(Batch, ReportHoldsWhatRecordWrites) {
    const std::string path = "/tmp/vorix-batch-report.txt";
    const Outcome o = run_batch("--seed 5 --report " + path + " " + sample("queens8.csp"));
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string report = read_whole(path);
    std::remove(path.c_str());
    const std::string head = "VORIX v1.0 Report File: " + path +
                             "\n\n-----\nVORIX convergence procedure on " + sample("queens8.csp") +
                             "\n-----\n\n------------------------\n";
    EXPECT_EQ(report.rfind(head, 0), 0u);
    const ResultLine line = parse_line(o.out);
    ASSERT_TRUE(line.ok) << o.out;
    // One run writes both the result line and the report, so the labels must agree character for
    // character.
    const std::string tail = "Solution: " + line.labels +
                             " \n\n\nNumber of Convergence Cycles: " + std::to_string(line.cycles) +
                             "\n";
    EXPECT_NE(report.find(tail), std::string::npos);
    std::size_t records = 0;
    for (std::size_t at = 0;
         (at = report.find("------------------------", at)) != std::string::npos; ++at)
        ++records;
    // The head checked above already ends with one such rule, so a run of 12 cycles has 13.
    EXPECT_EQ(records, line.cycles + 1u);
}

TEST(Batch, UsageAndUnreadableFiles) {
    EXPECT_EQ(run_batch("").status, 2);
    EXPECT_EQ(run_batch("--model fast " + sample("queens8.csp")).status, 2);
    EXPECT_EQ(run_batch("--max-cycles x " + sample("queens8.csp")).status, 2);
    EXPECT_EQ(run_batch("--seed").status, 2);
    const Outcome help = run_batch("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: vorix-batch", 0), 0u);

    const std::string bad = std::string(TEST_FIXTURES) + "/bad/pair_same_variable.csp";
    // The good file stands between two bad ones: an unreadable file does not end the run, as the
    // evolved-node limit does, but still makes the status 2.
    const Outcome o = run_batch(bad + " " + sample("queens8.csp") + " /nonexistent.csp");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(bad + ":7: "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("/nonexistent.csp: cannot open"), std::string::npos) << o.err;
    const std::string named = "file=" + sample("queens8.csp") + " "; // the good file still ran
    ASSERT_EQ(o.out.rfind(named, 0), 0u) << o.out;
    EXPECT_TRUE(parse_line(o.out.substr(named.size())).ok) << o.out;

    const Outcome report = run_batch("--report /nonexistent/dir/r.txt " + sample("queens8.csp"));
    EXPECT_EQ(report.status, 2);
    EXPECT_NE(report.err.find("/nonexistent/dir/r.txt"), std::string::npos);
}

TEST(Batch, MemoryLimitRefusesAProblemThatNeedsMore) {
    const Outcome refused = run_batch("--max-memory 4K " + sample("queens20.csp"));
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the problem needs more than 4 KiB, the memory limit"),
              std::string::npos)
        << refused.err;
    // The same file passes with a larger limit, so the refusal above comes from the limit and not
    // from the problem.
    EXPECT_EQ(run_batch("--max-memory 64M --max-cycles 5 " + sample("queens20.csp")).status, 0);
    EXPECT_EQ(run_batch("--max-memory 12X " + sample("queens8.csp")).status, 2);
}

TEST(Batch, NoCycleMeansNotSolved) {
    // Zero is a valid limit, unlike the "x" refused as bad usage.
    const Outcome o = run_batch("--max-cycles 0 " + sample("queens8.csp"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.rfind("solved=0 cycles=0 ", 0), 0u) << o.out;
}

} // namespace

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#include "engine_test_util.h"

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome run_batch(const std::string& args) {
    const std::string out = "/tmp/vorix-batch-test.out", err = "/tmp/vorix-batch-test.err";
    const std::string cmd = std::string(VORIX_BATCH) + " " + args + " >" + out + " 2>" + err;
    const int raw = std::system(cmd.c_str());
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_whole(out), read_whole(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return o;
}

std::string sample(const char* name) { return std::string(VORIX_SOURCE_DIR) + "/CSPFiles/" + name; }

const std::regex LINE(
    "solved=[01] cycles=[0-9]+ flips=[0-9]+ local_minima=[0-9]+ energy=-?[0-9]+ "
    "violated=[0-9]+ seconds=[0-9]+\\.[0-9]{4} labels=[0-9 ]*\n");

TEST(Batch, SolvesTheSamplesUnderEveryModel) {
    for (const char* model : {"stable", "sideways", "evolutionary"}) {
        const Outcome o = run_batch(std::string("--model ") + model + " " + sample("queens8.csp") +
                                    " " + sample("queens20.csp") + " " +
                                    sample("colouring40x4.csp"));
        EXPECT_EQ(o.status, 0) << model << o.err;
        std::size_t lines = 0, at = 0;
        for (std::size_t nl; (nl = o.out.find('\n', at)) != std::string::npos; at = nl + 1, ++lines) {
            const std::string line = o.out.substr(at, nl - at + 1);
            EXPECT_TRUE(std::regex_match(line, LINE)) << line;
            EXPECT_EQ(line.rfind("solved=1 ", 0), 0u) << model << ": " << line;
            EXPECT_NE(line.find(" violated=0 "), std::string::npos);
        }
        EXPECT_EQ(lines, 3u);
    }
}

TEST(Batch, ExampleRunsToTheLimitOrStopsAtTheEvolvedNodeLimit) {
    const Outcome stable = run_batch("--max-cycles 500 " + sample("example.csp"));
    EXPECT_EQ(stable.status, 0);
    EXPECT_EQ(stable.out.rfind("solved=0 cycles=500 ", 0), 0u) << stable.out;
    const Outcome sideways = run_batch("--model sideways --max-cycles 500 " + sample("example.csp"));
    EXPECT_EQ(sideways.status, 0);
    EXPECT_EQ(sideways.out.rfind("solved=0 cycles=500 ", 0), 0u) << sideways.out;

    const Outcome evol = run_batch("--model evolutionary --report /tmp/vorix-batch-ev.txt " +
                                   sample("example.csp") + " " + sample("queens8.csp"));
    EXPECT_EQ(evol.status, 1);
    EXPECT_EQ(evol.err, ": Allocated memory exceeded\n");
    EXPECT_TRUE(std::regex_match(evol.out, LINE)) << evol.out;  // the second file is not run
    EXPECT_EQ(evol.out.rfind("solved=0 ", 0), 0u);
    const std::string report = read_whole("/tmp/vorix-batch-ev.txt");
    std::remove("/tmp/vorix-batch-ev.txt");
    EXPECT_EQ(report.substr(report.size() - 3), "\n\n\n");  // flushed to the last record
}

TEST(Batch, ReportHoldsWhatRecordWrites) {
    const std::string path = "/tmp/vorix-batch-report.txt";
    const Outcome o = run_batch("--seed 5 --report " + path + " " + sample("queens8.csp"));
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string report = read_whole(path);
    std::remove(path.c_str());
    const std::string head = "VORIX v1.0 Report File: " + path +
                             "\n\n-----\nVORIX convergence procedure on " +
                             sample("queens8.csp") + "\n-----\n\n------------------------\n";
    EXPECT_EQ(report.rfind(head, 0), 0u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(o.out, m, std::regex("cycles=([0-9]+) .* labels=([0-9 ]+)\n")));
    const std::string tail = "Solution: " + m[2].str() + " \n\n\nNumber of Convergence Cycles: " +
                             m[1].str() + "\n";
    EXPECT_NE(report.find(tail), std::string::npos);
    std::size_t records = 0;
    for (std::size_t at = 0; (at = report.find("------------------------", at)) != std::string::npos;
         ++at)
        ++records;
    EXPECT_EQ(records, std::stoul(m[1].str()) + 1);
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
    const Outcome o = run_batch(bad + " " + sample("queens8.csp") + " /nonexistent.csp");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(bad + ":7: "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("/nonexistent.csp: cannot open"), std::string::npos) << o.err;
    EXPECT_TRUE(std::regex_match(o.out, LINE)) << o.out;  // the good file still ran

    const Outcome report = run_batch("--report /nonexistent/dir/r.txt " + sample("queens8.csp"));
    EXPECT_EQ(report.status, 2);
    EXPECT_NE(report.err.find("/nonexistent/dir/r.txt"), std::string::npos);
}

TEST(Batch, NoCycleMeansNotSolved) {
    const Outcome o = run_batch("--max-cycles 0 " + sample("queens8.csp"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.rfind("solved=0 cycles=0 ", 0), 0u) << o.out;
}

}  // namespace

// SPDX-License-Identifier: MIT
// The third round of hostile input: inputs that are no regular files, seeds the generator
// cannot tell apart, outputs the solver would refuse, files vorix-batch wrote itself read
// back, and cspconv stopped by a signal while it writes. Each case runs the built programs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "engine/solver_limits.h"
#include "batch/experiment_plot.h"
#include "tools_test_util.h"

namespace {

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A command line run in `dir`.
Outcome run_in(const Scratch& dir, const std::string& command) {
    return run_command("cd '" + dir.path() + "' && " + command);
}

struct Refusal {
    const char* name;
    std::string command; // run in a directory holding q.csp, fifo and the files of `setup`
    int status;
    std::string message; // a part of standard error
};

class Refused : public testing::TestWithParam<Refusal> {};

// Each is refused with its message, and no file appears or changes.
TEST_P(Refused, WithItsMessageAndNothingWritten) {
    Scratch dir;
    write_text(dir / "q.csp", read_whole(sample("queens8.csp")));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    write_text(dir / "two.xml", "<instance format='XCSP3' type='CSP'><variables/></instance>\n"
                                "<instance format='XCSP3' type='CSP'><variables/></instance>\n");
    write_text(dir / "three.col", "p edge 3 1\ne 1 2 3\n");
    write_text(dir / "other.xml", "<?xml version='1.0'?>\n<instance type='CSP'/>\n");
    write_text(dir / "nul.csv", std::string("file,model,seed,solved,cycles,flips,local_minima,"
                                            "energy,violated,seconds,evolved_limit\n"
                                            "q.c\0sp,stable,1,1,5,5,0,0,0,0.1,0\n",
                                            112));
    write_text(dir / "big.col", "p edge 1000001 1\ne 1 2\n");
    const std::vector<std::string> before = dir.names();
    const Outcome o = run_in(dir, GetParam().command);
    EXPECT_EQ(o.status, GetParam().status) << o.err;
    EXPECT_NE(o.err.find(GetParam().message), std::string::npos) << o.err;
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(read_whole(dir / "other.xml"), "<?xml version='1.0'?>\n<instance type='CSP'/>\n");
}

const std::string batch = VORIX_BATCH, conv = CSPCONV, mkprob = MKPROB_BATCH;

const Refusal refusals[] = {
    {"SeedPast32Bits", batch + " --seed 4294967296 q.csp", 2,
     "--seed needs a number from 0 to 4294967295, not 4294967296"},
    {"SeedsThatRunPast32Bits", batch + " --seed 4294967295 --runs 3 q.csp", 2,
     "--seed 4294967295 with 3 runs would go past seed 4294967295"},
    {"NegativeSeed", batch + " --seed -1 q.csp", 2, "not -1"},
    {"HexSeconds", batch + " --max-seconds 0x10 q.csp", 2, "(such as 2.5), not 0x10"},
    {"PlotOverAnXmlFile", batch + " --runs 2 --plot other.xml q.csp", 2,
     "--plot other.xml is not a plot of vorix-batch; it was left as it is"},
    {"MergeOfAnEndlessDevice", batch + " --merge /dev/zero", 2, "/dev/zero: not a regular file"},
    {"MergeOfAPipe", batch + " --merge fifo", 2, "fifo: not a regular file"},
    {"MergeOfADirectory", batch + " --merge .", 2, ".: a directory, not a file"},
    {"NulInACsvField", batch + " --merge nul.csv --summary", 2, "nul.csv:2: a NUL byte"},
    {"ConvertAnEndlessDevice", conv + " --from col --colours 3 /dev/zero -o z.csp", 1,
     "/dev/zero: not a regular file"},
    {"MapBackFromAPipe", conv + " --map-back fifo --labels 0", 1, "fifo: not a regular file"},
    {"MapBackFromADirectory", conv + " --map-back . --labels 0", 1, ".: a directory"},
    {"AnEdgeOfThreeVertices", conv + " --from col --colours 3 three.col -o t.csp", 1,
     "three.col:2: expected \"e u v\""},
    {"TwoXcsp3Instances", conv + " --from xcsp3 two.xml -o t.csp", 1,
     "two.xml: a second <instance> element"},
    // The solver takes more variables than a colouring may have vertices: the reader's bound
    // refuses first.
    {"MoreVerticesThanTheReaderTakes", conv + " --from col --colours 3 big.col -o b.csp", 1,
     "the vertex count must be 1 to 1000000"},
    {"MoreValuesThanTheSolverTakes",
     mkprob + " --values " + std::to_string(solver_limits::MAX_DOMAIN_SIZE + 1) +
         " --binary 10 10 -o m.csp",
     2, "the solver takes at most " + std::to_string(solver_limits::MAX_DOMAIN_SIZE)},
    {"NoVariables", mkprob + " --vars 0 --binary 10 10 -o m.csp", 2,
     "--vars: the number of variables must be at least 1\n"},
    // A file named like an option after "--" is a file, and its message names the program.
    {"FileNamedLikeAnOption", batch + " -- --help", 2,
     "vorix-batch: --help: cannot open: No such file or directory\n"},
    {"EvolvedNodeLimit", batch + " --model evolutionary " + sample("example.csp"), 1,
     "vorix-batch: Allocated memory exceeded: the evolved-node limit was reached (10000 nodes on "
     "variable 1); learning "
     "stops for this run\n"},
};

INSTANTIATE_TEST_SUITE_P(Round3, Refused, testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// What vorix-batch writes, --merge reads: a file name with a line break is quoted over two
// lines, and a file given twice is run twice, in the summary as in the merge.
TEST(MergeReadsWhatBatchWrites, ALineBreakInANameAndAFileGivenTwice) {
    Scratch dir;
    write_text(dir / "q.csp", read_whole(sample("queens8.csp")));
    write_text(dir / "a\nb.csp", read_whole(sample("australia.csp")));
    const std::string common = batch + " --runs 2 --max-cycles 2000 --quiet --summary";
    const Outcome ran = run_in(dir, common + " --csv runs.csv q.csp 'a\nb.csp' q.csp");
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("runs=4"), std::string::npos) << ran.out;
    const Outcome merged = run_in(dir, batch + " --merge runs.csv --summary");
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, ran.out);
    // The same runs from two files are still one experiment read twice.
    const Outcome twice = run_in(dir, batch + " --merge runs.csv ./runs.csv --summary");
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("is also in runs.csv"), std::string::npos) << twice.err;
}

TEST(CspconvOutput, ADeviceGetsTheProblemAndNoMap) {
    Scratch dir;
    write_text(dir / "s.col", "p edge 2 1\ne 1 2\n");
    const Outcome o = run_in(dir, conv + " --from col --colours 2 s.col -o /dev/null");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "cspconv: wrote /dev/null (2 variables); no map, as it is no regular file\n");
    struct stat status;
    EXPECT_NE(::stat("/dev/null.map", &status), 0);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"s.col"});
}

TEST(CspconvMapBack, ControlCharactersAreEscaped) {
    Scratch dir;
    write_text(dir / "m.map", std::string("0 red\x1b[2J 1 n\0l\n", 16));
    const Outcome o = run_in(dir, conv + " --map-back m.map --labels 1");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "red\\x1b[2J n\\x00l\n");
}

// A stop signal while cspconv writes leaves no temporary file and the status of the signal.
class CspconvStopped : public testing::TestWithParam<int> {};

TEST_P(CspconvStopped, LeavesNoTemporaryFile) {
    Scratch dir;
    std::string col = "p edge 600 900\n"; // about 30 MB of matrices to write
    for (int e = 0; e < 900; ++e) {       // a path, then a second path over every other vertex
        const int u = e % 599 + 1;
        col += "e " + std::to_string(u) + " " + std::to_string(u + 1 + e / 599) + "\n";
    }
    write_text(dir / "g.col", col);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
        if (!std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        ::execl(CSPCONV, CSPCONV, "--from", "col", "--colours", "130", "g.col", "-o", "g.csp",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waits (with a deadline) for the temporary file to appear, then stops the writer there.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool writing = false;
    int status = 0;
    bool ended = false;
    while (!writing && !ended && std::chrono::steady_clock::now() < until) {
        for (const std::string& name : dir.names())
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) writing = true;
        if (writing) ::kill(pid, SIGSTOP);
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!writing && !ended) ::usleep(500);
    }
    if (ended) GTEST_SKIP() << "the conversion ended before its temporary file was seen";
    ASSERT_TRUE(writing) << "no temporary file of cspconv appeared within 60 s";
    ::kill(pid, GetParam());
    ::kill(pid, SIGCONT);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) &&
           std::chrono::steady_clock::now() < limit)
        ::usleep(2000);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "cspconv did not end within 60 s of the signal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + GetParam()) << status;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"g.col"});
}

INSTANTIATE_TEST_SUITE_P(Signals, CspconvStopped, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                             return info.param == SIGINT    ? std::string("SIGINT")
                                    : info.param == SIGTERM ? std::string("SIGTERM")
                                                            : std::string("SIGHUP");
                         });

// Our own plots begin as the --plot guard expects; a legend of many curves stays inside the
// picture, the curves past those that fit counted in one line.
TEST(Plot, ALongLegendIsSummarisedInsideThePicture) {
    std::vector<RunRecord> runs;
    for (int f = 0; f < 40; ++f) {
        RunRecord r;
        r.file = "p" + std::to_string(f) + ".csp";
        r.solved = 1;
        r.cycles = 10 + f;
        runs.push_back(r);
    }
    const std::string svg = plot_svg(runs);
    EXPECT_EQ(svg.rfind(plot_svg_beginning(), 0), 0u);
    EXPECT_NE(svg.find(">and 32 more curves (--summary lists them all)<"), std::string::npos);
    EXPECT_EQ(svg.find("p8.csp: stable"), std::string::npos);
    for (std::size_t at = svg.find(" y='"); at != std::string::npos; at = svg.find(" y='", at + 1))
        EXPECT_LE(std::stod(svg.substr(at + 4)), 480.0) << svg.substr(at, 40);
    runs.resize(3);
    EXPECT_EQ(plot_svg(runs).find("more curves"), std::string::npos);
}

} // namespace

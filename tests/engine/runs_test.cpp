/*
 * Plays whole problems from text to outcome. run() loads a text, seeds the generator, picks the
 * model and steps the network until it is solved, out of room for evolved nodes or at the cycle
 * limit; the tests then check the returned labels and counters. Other tests compare complete
 * report files of two models, and the committed sample files with what their generators produce.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/variable.h"
#include "engine/vorix.h"
#include "engine_test_util.h"

namespace {

struct RunResult {
    int solved;
    unsigned cycles;
    std::string labels;
};

// A text that read_csp() refuses gives solved 0, no cycles and empty labels. The seed is set
// before initiate(), so that whatever is drawn from there on repeats.
RunResult run(VORIX& net, const std::string& text, int model, long seed, unsigned max_cycles) {
    RunResult r{0, 0, ""};
    std::istringstream in(text);
    if (!net.read_csp(in)) return r;
    net.random.seed(seed);
    net.model = static_cast<Model>(model);
    net.initiate();
    // Only iteration() reports a solution, so a start that already satisfies the problem still
    // takes one cycle.
    while (net.cycles < max_cycles && !net.memory_exceeded)
        if ((r.solved = net.iteration())) break;
    r.cycles = net.cycles;
    for (unsigned i = 0; i < net.num_variables; ++i)
        r.labels += (i ? " " : "") + std::to_string(net.variables[i]->value);
    return r;
}

// Checks the board straight from the labels, without relying on the network's own count of
// violations.
bool queens_ok(const VORIX& net) {
    const unsigned n = net.num_variables;
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = i + 1; j < n; ++j) {
            // Signed copies, because a - b of unsigned values would wrap when b is larger.
            const int a = static_cast<int>(net.variables[i]->value);
            const int b = static_cast<int>(net.variables[j]->value);
            if (a == b || std::abs(a - b) == static_cast<int>(j - i)) return false;
        }
    return true;
}

// Seeded runs repeat to the last label; these are the runs of seed 1 on 8-queens.
struct Pinned {
    int model;
    unsigned cycles;
    unsigned flips;
    unsigned local_minima;
    const char* labels;
};

// GoogleTest finds this by argument lookup and names the failing case with it instead of dumping
// bytes.
void PrintTo(const Pinned& p, std::ostream* os) {
    *os << "model " << p.model;
}

class PinnedRun : public ::testing::TestWithParam<Pinned> {};

TEST_P(PinnedRun, EightQueensFromSeedOne) {
    const Pinned& p = GetParam();
    VORIX net;
    const RunResult r = run(net, problems::queens(8), p.model, 1, 100000);
    EXPECT_EQ(r.solved, 1);
    EXPECT_TRUE(queens_ok(net));
    EXPECT_EQ(r.cycles, p.cycles);
    EXPECT_EQ(net.flips, p.flips);
    EXPECT_EQ(net.local_minima, p.local_minima);
    EXPECT_EQ(r.labels, p.labels);
}

// Models 0 and 2 share their numbers because 8-queens has only binary nodes, on which the two
// behave alike. A change in the order of random draws or of updates shows up here first.
INSTANTIATE_TEST_SUITE_P(Models, PinnedRun,
                         ::testing::Values(Pinned{0, 18, 14, 8, "5 1 6 0 3 7 4 2"},
                                           Pinned{1, 16, 24, 1, "5 1 6 0 3 7 4 2"},
                                           Pinned{2, 18, 14, 8, "5 1 6 0 3 7 4 2"}));

TEST(Runs, EveryModelSolvesQueensAndColouring) {
    for (int model = 0; model < 3; ++model)
        for (long seed = 1; seed <= 3; ++seed) {
            VORIX net;
            const RunResult q = run(net, problems::queens(12), model, seed, 100000);
            EXPECT_EQ(q.solved, 1) << "model " << model << " seed " << seed;
            EXPECT_TRUE(queens_ok(net));
            // Reuses the network of the queens run, so reading a new text must fully replace the
            // old problem.
            const RunResult c = run(net, problems::colouring(40, 120, 4, 7), model, seed, 100000);
            EXPECT_EQ(c.solved, 1) << "model " << model << " seed " << seed;
            EXPECT_EQ(net.network_violated(), 0);
        }
}

TEST(Runs, SameSeedSameRun) {
    VORIX a, b;
    const RunResult ra = run(a, problems::colouring(40, 120, 4, 7), 1, 17, 100000);
    const RunResult rb = run(b, problems::colouring(40, 120, 4, 7), 1, 17, 100000);
    EXPECT_EQ(ra.cycles, rb.cycles);
    EXPECT_EQ(ra.labels, rb.labels);
    EXPECT_EQ(a.flips, b.flips);
}

TEST(Runs, ExampleHasNoSolutionAndRunsToTheLimit) {
    // run() also stops on memory_exceeded, which evolved nodes can set, so only models 0 and 1 are
    // held to the exact cycle count.
    for (int model = 0; model < 2; ++model) {
        VORIX net;
        const RunResult r = run(net, example_csp(), model, 1, 3000);
        EXPECT_EQ(r.solved, 0);
        EXPECT_EQ(r.cycles, 3000u);
        EXPECT_GT(net.local_minima, 0u);
    }
}

// On binary and illegal nodes an evolved node adds exactly the input that one more
// unit of weight adds, and is violated exactly when its parent is: the Stable and the
// Evolutionary runs are the same, record for record, energy included.
std::string recorded_run(const std::string& text, int model, const std::string& report) {
    VORIX net;
    std::istringstream in(text);
    EXPECT_EQ(net.read_csp(in), 1);
    std::snprintf(net.csp_name, sizeof net.csp_name, "%s", "same.csp");
    EXPECT_EQ(net.open_report_file(report.c_str()), 1);
    net.record_session = 1;
    net.random.seed(3);
    net.model = static_cast<Model>(model);
    net.initiate();
    // The limit is tested first, so no cycle runs beyond 5000. With recording on, each call also
    // adds a record to the file.
    while (net.cycles < 5000 && !net.iteration()) {
    }
    net.record_session = 0;
    net.close_report_file();
    std::string text_out = read_whole(report);
    std::remove(report.c_str());
    return text_out.substr(text_out.find('\n')); // the report line names the file
}

TEST(Runs, StableAndEvolutionaryMakeTheSameRunOnBinaryAndIllegalNodes) {
    std::string text = problems::queens(10);
    // Takes off the closing line so that illegal tuples of three and two variables can follow the
    // matrices, then a new 9999 ends the text.
    text.erase(text.rfind("9999"));
    text += "9050 3\n0 0\n1 2\n2 4\n9050 2\n3 1\n5 5\n9999\n";
    const std::string stable = recorded_run(text, 0, "/tmp/vorix-same-stable.txt");
    const std::string evolved = recorded_run(text, 2, "/tmp/vorix-same-evolved.txt");
    // The two models differ only in how they learn, so equal files prove something only if the run
    // is long enough and reaches a local minimum.
    EXPECT_GT(stable.size(), 2000u);
    EXPECT_NE(stable.find("Number of Local Minima: 1"), std::string::npos);
    EXPECT_EQ(stable, evolved);
}

} // namespace

#include "samples.h"

namespace {

TEST(Samples, CommittedFilesAreWhatTheGeneratorsMake) {
    const std::string dir = std::string(VORIX_SOURCE_DIR) + "/CSPFiles/";
    // A change to a generator that alters even one character fails here until the files in
    // CSPFiles/ are made again.
    for (const Sample& s : samples())
        EXPECT_EQ(read_whole(dir + s.file), s.make()) << s.file;
    EXPECT_EQ(read_whole(dir + "example.csp"), example_csp());
}

} // namespace

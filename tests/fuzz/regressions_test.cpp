// Replays what the fuzzers found, and every other hostile CSP fixture, through the plain
// build: nothing crashes, a refused file leaves the network empty, and the next good file
// then runs exactly as on a fresh network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_files.h"
#include "csp_exercise.h"
#include "engine/variable.h"
#include "path_oracle.h"

namespace {

using fixture_files::files_in;
using fixture_files::FUZZ_DIR;
using fixture_files::read_whole;

// The fuzzers' own fixtures come first, then the engine's bad and good files. Names stay distinct
// across directories because short_name keeps the last directory as well as the file name.
std::vector<std::string> csp_inputs() {
    std::vector<std::string> all;
    for (const std::string& p : files_in(FUZZ_DIR + "/fixtures/csp"))
        all.push_back(p);
    for (const char* dir : {"/bad", "/good"})
        for (const std::string& p : files_in(std::string(ENGINE_FIXTURES) + dir))
            all.push_back(p);
    return all;
}

using fixture_files::short_name;

const std::string GOOD = std::string(ENGINE_FIXTURES) + "/good/sections_binary_atmost_illegal.csp";

// Labels and counters after a seeded run of the good file under each model.
std::string good_run(VORIX& net) {
    std::string trace;
    if (!csp_exercise::run(net, read_whole(GOOD))) return "refused: " + net.load_error;
    for (int model = 0; model < 3; ++model) {
        // Reseeding before initiate gives each model the same random sequence on every call, so
        // two traces can differ only through what the network itself carries over.
        net.random.seed(7);
        net.model = static_cast<Model>(model);
        net.initiate();
        // Stops early once iteration returns nonzero, and after 10 rounds otherwise; the cycle
        // count in the trace records which it was.
        for (int i = 0; i < 10 && !net.iteration(); ++i) {
        }
        trace += std::to_string(net.cycles) + ":" + std::to_string(net.network_energy()) + ":";
        for (unsigned v = 0; v < net.num_variables; ++v)
            trace += std::to_string(net.variables[v]->value);
        trace += " ";
    }
    return trace;
}

class HostileCsp : public testing::TestWithParam<std::string> {};

TEST_P(HostileCsp, IsReadOrRefusedCleanlyAndTheNextFileRunsAsOnAFreshNetwork) {
    VORIX fresh;
    const std::string expected = good_run(fresh);

    VORIX net;
    // With a problem already in place, a refusal has something to clear, and the checks below
    // would notice any part of it left behind.
    ASSERT_TRUE(csp_exercise::run(net, read_whole(GOOD))); // a problem is loaded before
    testing::internal::CaptureStderr();
    const int loaded = csp_exercise::run(net, read_whole(GetParam()));
    const std::string err = testing::internal::GetCapturedStderr();
    // An input that loads is not checked further here; both outcomes meet in the comparison at the
    // end, where the reused network must give the fresh one's trace.
    if (!loaded) {
        EXPECT_EQ(net.loaded, 0);
        EXPECT_EQ(net.num_variables, 0u);
        EXPECT_EQ(net.num_constraints, 0u);
        EXPECT_TRUE(net.constraints.empty());
        EXPECT_TRUE(net.evolved.empty());
        EXPECT_EQ(net.variables, nullptr);
        EXPECT_EQ(net.connections().variables(), 0u);
        EXPECT_EQ(net.con_table, nullptr);
        EXPECT_EQ(net.violated_labels, nullptr);
        EXPECT_EQ(net.load_error.rfind("fuzz:", 0), 0u) << net.load_error;
        EXPECT_NE(err.find(net.load_error), std::string::npos) << err;
    }
    EXPECT_EQ(good_run(net), expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HostileCsp, testing::ValuesIn(csp_inputs()), short_name);

class PathJoin : public testing::TestWithParam<std::string> {};

TEST_P(PathJoin, IsAbsoluteNormalisedAndBounded) {
    const std::string bytes = read_whole(GetParam());
    // The file's bytes are used as the fuzzer would pass them. For example, a first byte of 4,
    // then "/tmp" and "a/../b", joins to "/tmp/b".
    EXPECT_EQ(path_oracle::path_join_fault(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size()),
              "");
}

// Takes the seeds of the corpus as well as the fixtures, so the plain build covers them without a
// fuzzer.
std::vector<std::string> path_inputs() {
    std::vector<std::string> all = files_in(FUZZ_DIR + "/fixtures/paths");
    for (const std::string& p : files_in(FUZZ_DIR + "/corpus/paths"))
        all.push_back(p);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PathJoin, testing::ValuesIn(path_inputs()), short_name);

} // namespace

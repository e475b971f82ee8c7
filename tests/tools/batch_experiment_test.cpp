/*
 * Runs the built batch program as a child process and checks what an experiment of several runs
 * prints and writes. The tests build an argument string, pass it through batch, and compare exit
 * status, standard output and error text; one of them also reads back the CSV and SVG files.
 * Expected results are either fixed text or the output of a separate single run, compared after
 * without_time has removed the field that differs between two calls.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "tools_test_util.h"

namespace {

Outcome batch(const std::string& args) {
    return run_command(std::string(VORIX_BATCH) + " " + args);
}

// A run line without its file/model/seed prefix and without the time, which varies.
std::string without_time(std::string line) {
    const std::size_t solved = line.find("solved=");
    if (solved != std::string::npos) line.erase(0, solved);
    // Both positions are looked up after the first erase, because they must refer to the shortened
    // line. The cut ends just before " labels=", so the labels stay part of the comparison.
    const std::size_t at = line.find(" seconds="), end = line.find(" labels=");
    if (at != std::string::npos && end != std::string::npos) line.erase(at, end - at);
    return line;
}

TEST(BatchExperiment, RunKOfAnExperimentIsTheSingleRunWithSeedSPlusK) {
    const std::string file = sample("queens20.csp");
    const Outcome all = batch("--runs 4 --seed 7 --model all " + file);
    ASSERT_EQ(all.status, 0) << all.err;
    const std::vector<std::string> lines = lines_of(all.out);
    // One file, three models and four runs give 12 lines, ordered by model and then by seed. Run k
    // of model m is therefore at m * 4 + k, and its seed is 7 + k, from 7 to 10.
    ASSERT_EQ(lines.size(), 12u);
    const char* models[] = {"stable", "sideways", "evolutionary"};
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < 4; ++k) {
            const std::string& line = lines[m * 4 + k];
            const std::string prefix = "file=" + file + " model=" + models[m] +
                                       " seed=" + std::to_string(7 + k) + " solved=";
            EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
            const Outcome single = batch(std::string("--model ") + models[m] + " --seed " +
                                         std::to_string(7 + k) + " " + file);
            ASSERT_EQ(lines_of(single.out).size(), 1u);
            EXPECT_EQ(single.out.rfind("solved=", 0), 0u) << "a single run keeps its old line";
            EXPECT_EQ(without_time(line), without_time(lines_of(single.out)[0]));
        }
}

TEST(BatchExperiment, CsvSummaryAndPlotDescribeTheSameRuns) {
    const std::string csv = scratch("runs.csv"), svg = scratch("runs.svg");
    const Outcome o =
        batch("--runs 5 --model all --quiet --summary --max-cycles 50 --csv " + csv + " --plot " +
              svg + " " + sample("queens8.csp") + " " + sample("example.csp"));
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> summary = lines_of(o.out);
    ASSERT_EQ(summary.size(), 6u) << "--quiet leaves only the summary";
    EXPECT_EQ(summary[0].rfind(
                  "summary file=" + sample("queens8.csp") + " model=stable runs=5 solved=", 0),
              0u);
    // The example has no solution: every quartile is infinite.
    EXPECT_NE(summary[3].find("model=stable runs=5 solved=0.00 cycles_q1=inf cycles_median=inf "
                              "cycles_q3=inf seconds_q1=inf"),
              std::string::npos)
        << summary[3];

    const std::vector<std::string> rows = lines_of(read_whole(csv));
    // The header plus 2 files, 3 models and 5 seeds make 31 rows. Row 30 is the last: example.csp,
    // third model, seed 5, unsolved after the full 50 cycles. Without --seed the seeds start at 1.
    ASSERT_EQ(rows.size(), 1u + 2 * 3 * 5);
    EXPECT_EQ(rows[0], "file,model,seed,solved,cycles,flips,local_minima,energy,violated,seconds,"
                       "evolved_limit");
    EXPECT_EQ(rows[1].rfind(sample("queens8.csp") + ",stable,1,", 0), 0u);
    EXPECT_EQ(rows[30].rfind(sample("example.csp") + ",evolutionary,5,0,50,", 0), 0u) << rows[30];

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(svg.c_str()));
    std::size_t curves = 0;
    for (pugi::xml_node n : doc.child("svg").children("path"))
        curves += n ? 1 : 0;
    EXPECT_EQ(curves, 6u);
    std::remove(csv.c_str());
    std::remove(svg.c_str());
}

TEST(BatchExperiment, BadExperimentOptionsAreUsageErrors) {
    // The last case names a real problem file, so that the CSV path is what fails.
    // VORIX_SOURCE_DIR must be a string literal, because it is joined to its neighbours at compile
    // time.
    for (const char* args :
         {"--runs 0 x.csp", "--runs many x.csp", "--model every x.csp",
          "--csv /nonexistent-dir/a.csv " VORIX_SOURCE_DIR "/CSPFiles/queens8.csp"}) {
        const Outcome o = batch(args);
        EXPECT_EQ(o.status, 2) << args;
        EXPECT_FALSE(o.err.empty()) << args;
        EXPECT_TRUE(o.out.empty()) << args;
    }
}

} // namespace

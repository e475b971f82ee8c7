/*
 * Checks the parts behind an experiment without starting the batch program: quantiles and
 * summaries, the CSV text, the SVG plot, and the runs themselves. The summary, CSV and plot tests
 * feed hand-made RunRecords from record into the code and compare its output. The last two tests
 * run the engine through run_once on sample problems. One rule links the statistics and the plot's
 * legend: an unsolved run counts as infinitely long, whatever cycle count it stopped at.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <sstream>

#include "batch/experiment_csv.h"
#include "batch/experiment_plot.h"
#include "batch/experiment_stats.h"
#include "tools_test_util.h"

namespace {

// Sets the fields that most tests vary and leaves the others at their defaults, which the CSV test
// shows as zeros. A test that needs flips, energy or the like sets them afterwards.
RunRecord record(const std::string& file, Model model, long seed, int solved, unsigned cycles,
                 double seconds = 0.5) {
    RunRecord r;
    r.file = file;
    r.model = model;
    r.seed = seed;
    r.solved = solved;
    r.cycles = cycles;
    r.seconds = seconds;
    return r;
}

struct QuantileCase {
    std::vector<double> values;
    double p;
    double expected;
};

TEST(ExperimentStats, QuantilesInterpolateAndUnsolvedRunsAreInfinite) {
    const double inf = HUGE_VAL;
    // The quantile lies at position p * (n - 1) of the sorted values, between its neighbours. For
    // 1, 2, 3, 4 and p = 0.75 this is position 2.25, so 3.25. Position 1.5 of 1, 2, inf, inf
    // touches an infinite value and is infinite. Position 2 of 1, 2, 3, inf, inf falls exactly on
    // 3, and the infinite neighbour must not be mixed in, as zero times infinity is not a number.
    const QuantileCase cases[] = {
        {{5}, 0.5, 5},
        {{4, 1, 3, 2}, 0.5, 2.5},
        {{1, 2, 3, 4, 5}, 0.25, 2},
        {{1, 2, 3, 4}, 0.75, 3.25},
        {{1, 2, inf, inf}, 0.25, 1.75},
        {{1, 2, inf, inf}, 0.5, inf},
        {{1, inf, inf}, 0.5, inf},
        {{1, 2, 3, inf, inf}, 0.5, 3},
    };
    for (const QuantileCase& c : cases) {
        std::vector<double> v = c.values;
        EXPECT_EQ(quantile(v, c.p), c.expected) << "p=" << c.p;
    }
}

TEST(ExperimentStats, SummariesPerFileAndModelInOrderOfAppearance) {
    const std::vector<RunRecord> runs = {
        record("a.csp", Model::Stable, 1, 1, 10),    record("a.csp", Model::Stable, 2, 1, 30),
        record("a.csp", Model::Stable, 3, 0, 500),   record("a.csp", Model::Stable, 4, 1, 20),
        record("a.csp", Model::Sideways, 1, 0, 500), record("b.csp", Model::Stable, 1, 1, 7)};
    const std::vector<RunSummary> s = summarise(runs);
    // The six runs form three groups: a.csp with stable, a.csp with sideways, and b.csp with
    // stable.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].runs, 4u);
    EXPECT_EQ(s[0].solved, 3u);
    // Sorted, the cycles are 10, 20, 30 and infinity, since the run that stopped at 500 was not
    // solved. Position 1.5 gives 25, position 0.75 gives 17.5, and position 2.25 reaches into the
    // infinite value.
    EXPECT_EQ(s[0].cycles.median, 25);
    EXPECT_EQ(s[0].cycles.q1, 17.5);
    EXPECT_TRUE(std::isinf(s[0].cycles.q3));
    // The time of an unsolved run is infinite as well, so seconds_q3 is inf although every record
    // holds 0.5 seconds. The solved field is the share 3/4, not the count.
    EXPECT_EQ(summary_line(s[0]),
              "summary file=a.csp model=stable runs=4 solved=0.75 cycles_q1=17.5 "
              "cycles_median=25.0 cycles_q3=inf seconds_q1=0.5000 seconds_median=0.5000 "
              "seconds_q3=inf");
    EXPECT_EQ(s[1].model, Model::Sideways);
    EXPECT_EQ(s[1].solved, 0u);
    EXPECT_TRUE(std::isinf(s[1].cycles.median));
    EXPECT_EQ(s[2].file, "b.csp");
}

TEST(ExperimentCsv, HeaderThenOneRowPerRunWithQuotedNames) {
    std::vector<RunRecord> runs = {record("a.csp", Model::Evolutionary, 7, 1, 12, 0.25),
                                   record("odd, \"name\".csp", Model::Sideways, 8, 0, 100, 1)};
    runs[0].flips = 30;
    runs[0].local_minima = 4;
    runs[1].energy = 3;
    runs[1].violated = 2;
    runs[1].limit_hit = 1;
    std::ostringstream out;
    write_csv(out, runs);
    // A name with a comma or a quote is put in quotes, with the inner quotes doubled. Numbers are
    // never quoted, and seconds have six decimals.
    EXPECT_EQ(out.str(), "file,model,seed,solved,cycles,flips,local_minima,energy,violated,seconds,"
                         "evolved_limit\n"
                         "a.csp,evolutionary,7,1,12,30,4,0,0,0.250000,0\n"
                         "\"odd, \"\"name\"\".csp\",sideways,8,0,100,0,0,3,2,1.000000,1\n");
}

TEST(ExperimentPlot, OneStepCurvePerModelWithAxesAndLegend) {
    std::vector<RunRecord> runs;
    for (long seed = 1; seed <= 4; ++seed) {
        // Stable solves seeds 1 to 3 in 10, 20 and 30 cycles and fails with seed 4 at 40. Sideways
        // solves all four runs in 5 cycles.
        runs.push_back(record("dir/q<8>.csp", Model::Stable, seed, seed != 4,
                              static_cast<unsigned>(seed * 10)));
        runs.push_back(record("dir/q<8>.csp", Model::Sideways, seed, 1, 5));
    }
    const std::string svg = plot_svg(runs);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(svg.c_str())) << svg;
    const pugi::xml_node root = doc.child("svg");
    ASSERT_TRUE(root);
    std::vector<std::string> texts;
    std::vector<std::string> paths;
    // Only direct children of the root are collected, so the texts and the curves must not be
    // wrapped in groups.
    for (pugi::xml_node n : root.children()) {
        if (std::string(n.name()) == "text") texts.push_back(n.text().get());
        if (std::string(n.name()) == "path") paths.push_back(n.attribute("d").value());
    }
    const auto has_text = [&](const std::string& t) {
        for (const std::string& s : texts)
            if (s.find(t) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has_text("cycles (logarithmic scale)"));
    EXPECT_TRUE(has_text("share of runs solved"));
    EXPECT_TRUE(has_text("q<8>.csp")); // escaped in the file, whole once parsed
    EXPECT_TRUE(has_text("stable"));
    EXPECT_TRUE(has_text("3/4 solved, median 25.0"));
    EXPECT_TRUE(has_text("4/4 solved, median 5.0"));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(has_text("at 40 cycles"));
    // Two decades; the unsolved run stopped at 40 cycles (x = 70 + 500 * log10(40) / 2), and
    // every curve ends there. Stable: three steps to 75 % (y = 50 + 360 * 0.25 = 140).
    EXPECT_EQ(paths[0].substr(paths[0].size() - 13), "V140.0 H470.5") << paths[0];
    // Sideways: one step of all four runs at 5 cycles, straight to 100 % (y = 50).
    EXPECT_EQ(paths[1].substr(paths[1].size() - 12), "V50.0 H470.5") << paths[1];
}

// A run k of an experiment is the run a fresh program makes with the seed S + k, under every
// model and also after evolved nodes and lowered weights from earlier runs. (The constraint
// nodes share one static variable table, so the two networks are not alive at once.)
TEST(ExperimentRuns, RepeatedRunsOnOneLoadEqualFreshLoads) {
    // Results are kept by value, because the network they came from is destroyed before the fresh
    // ones are loaded.
    struct Seen {
        RunRecord run;
        std::string labels;
    };
    for (const char* name : {"queens8.csp", "example.csp", "colouring40x4.csp"}) {
        std::vector<Seen> reused_runs;
        {
            // One load serves four seeds of every model in turn, so whatever a run leaves behind
            // in the network is there when the next begins.
            VORIX reused;
            ASSERT_EQ(reused.read_file(sample(name).c_str()), 1);
            for (Model model : ALL_MODELS)
                for (long seed = 5; seed < 9; ++seed)
                    reused_runs.push_back(
                        {run_once(reused, model, seed, 300), labels_text(reused)});
        }
        // This index follows the same nesting as the loops above, model first and then seed, so
        // reused_runs[k] belongs to the same model and seed as the fresh run.
        std::size_t k = 0;
        for (Model model : ALL_MODELS)
            for (long seed = 5; seed < 9; ++seed, ++k) {
                VORIX fresh;
                ASSERT_EQ(fresh.read_file(sample(name).c_str()), 1);
                const RunRecord first = run_once(fresh, model, seed, 300);
                const RunRecord& again = reused_runs[k].run;
                EXPECT_EQ(again.cycles, first.cycles)
                    << name << " model " << model_name(model) << " seed " << seed;
                EXPECT_EQ(again.flips, first.flips);
                EXPECT_EQ(again.local_minima, first.local_minima);
                EXPECT_EQ(again.energy, first.energy);
                EXPECT_EQ(again.solved, first.solved);
                // The counters could agree by chance, so the final labels are compared too. Time
                // is left out, because it differs between equal runs.
                EXPECT_EQ(reused_runs[k].labels, labels_text(fresh));
            }
    }
}

// A stop request ends a run between two cycles: before the first when it is already there.
TEST(ExperimentRuns, AStopRequestEndsTheRunBetweenCycles) {
    VORIX net;
    ASSERT_EQ(net.read_file(sample("example.csp").c_str()), 1);
    // This is the type that a signal handler may write. Here the test sets it by hand, so no
    // signal is sent.
    volatile std::sig_atomic_t stop = 0;
    const RunRecord whole = run_once(net, Model::Stable, 1, 50, &stop);
    EXPECT_EQ(whole.interrupted, 0);
    // example.csp has no solution, so an undisturbed run uses its whole limit of 50 cycles.
    EXPECT_EQ(whole.cycles, 50u);
    // Any later run with this flag would be stopped as well: nothing here resets it, and run_once
    // looks at it before the first cycle.
    stop = SIGINT;
    const RunRecord stopped = run_once(net, Model::Stable, 1, 50, &stop);
    EXPECT_EQ(stopped.interrupted, 1);
    EXPECT_EQ(stopped.cycles, 0u);
    EXPECT_EQ(stopped.solved, 0);
}

} // namespace

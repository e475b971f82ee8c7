// The pieces under vorix-batch's parallel runs: the restart schedule, the seed sequences, the
// outcome a worker sends back, the deadline, and CSV rows read back for merging.
#include <gtest/gtest.h>

#include <thread>

#include "batch/deadline.h"
#include "batch/experiment_csv.h"
#include "batch/experiment_merge.h"
#include "batch/experiment_plot.h"
#include "batch/experiment_stats.h"
#include "batch/restart_plan.h"
#include "batch/run_outcome.h"
#include "tools_test_util.h"

namespace {

// The table holds the first sixteen terms, far enough to reach the first 8 (term 15) and the fall
// back to 1 after it. A plan is then parsed from text and asked what each attempt may spend.
TEST(RestartPlan, LubySequenceAndAttemptBudgets) {
    const unsigned long expected[] = {1, 1, 2, 1, 1, 2, 4, 1, 1, 2, 1, 1, 2, 4, 8, 1};
    for (unsigned long i = 0; i < 16; ++i)
        EXPECT_EQ(luby(i + 1), expected[i]) << i + 1;
    RestartPlan plan;
    ASSERT_TRUE(parse_restart("luby:100", true, plan));
    // Attempts count from 0 and terms from 1, so attempt 6 gets term 7 of the table, which is 4,
    // and 4 times the base of 100 is 400 cycles.
    EXPECT_EQ(plan.cycles_of(6), 400u);
    EXPECT_EQ(plan.cycles_of(62), 3200u); // luby(63) = 32
    // Attempt 2^33 - 2 asks for term 2^33 - 1, which is 2^32 in the Luby sequence. Times 100 that
    // no longer fits 32 bits, so the budget must stop at the largest 32-bit value instead of
    // wrapping to a small one.
    EXPECT_EQ(plan.cycles_of((1ul << 33) - 2), 0xFFFFFFFFul) << "past any limit, no overflow";
    // With the flag false the text is a plain cycle count and attempt 9 gets it unscaled. The flag
    // decides which form is accepted: below, "12" is refused with it true and "luby:3" with it
    // false.
    ASSERT_TRUE(parse_restart("7", false, plan));
    EXPECT_EQ(plan.cycles_of(9), 7u);
    for (const char* bad : {"luby:", "luby:0", "luby:x", "12", "luby:99999999999"})
        EXPECT_FALSE(parse_restart(bad, true, plan)) << bad;
    // 4294967296 is 2^32, one more than a 32-bit count can hold, so it must be refused and not cut
    // to 0.
    for (const char* bad : {"0", "-3", "luby:3", "", "4294967296"})
        EXPECT_FALSE(parse_restart(bad, false, plan)) << bad;
}

// Four runs with first seeds 10 to 13 each draw 50 attempts from their own sequence, and all 200
// seeds are pooled to look for one used twice.
TEST(RestartPlan, SequencesOfDifferentRunsNeverMeet) {
    const unsigned long runs = 4;
    std::vector<long> seen;
    for (unsigned long k = 0; k < runs; ++k) {
        const SeedSequence s{static_cast<long>(10 + k), runs};
        for (unsigned long attempt = 0; attempt < 50; ++attempt)
            seen.push_back(s.at(attempt));
    }
    std::sort(seen.begin(), seen.end());
    // Sorting has put equal seeds side by side, so no adjacent pair means no repeat. With 200
    // distinct seeds running from 10 to 209, the ends checked next also prove that no number
    // between them is skipped.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.front(), 10);
    EXPECT_EQ(seen.back(), 10 + 4 * 50 - 1);
}

TEST(RunOutcome, ArrivesWholeOrNotAtAll) {
    RunOutcome o;
    o.record.seed = -5;
    o.record.solved = 1;
    // Larger than 2147483647, so a field passed through a signed 32-bit integer would come back
    // negative.
    o.record.cycles = 4000000000u;
    o.record.energy = -3;
    // The tiny addend is lost if the time travels as text with the usual six digits, which the
    // exact comparison below would catch.
    o.record.seconds = 0.1 + 1e-12;
    o.record.restarts = 7;
    o.record.total_cycles = 99;
    o.labels = "3 0 4 7";
    o.messages = "vorix-batch: Allocated memory exceeded: the evolved-node limit was reached "
                 "(10000 nodes on variable 3); "
                 "learning stops for this run\n";
    const std::string bytes = encode_outcome(o);
    RunOutcome back;
    ASSERT_TRUE(decode_outcome(bytes, back));
    EXPECT_EQ(back.record.seed, -5);
    EXPECT_EQ(back.record.cycles, 4000000000u);
    EXPECT_EQ(back.record.energy, -3);
    EXPECT_EQ(back.record.seconds, o.record.seconds) << "the time arrives exactly";
    EXPECT_EQ(back.record.restarts, 7u);
    EXPECT_EQ(back.labels, o.labels);
    EXPECT_EQ(back.messages, o.messages);
    // An empty message, one cut near its start and one lacking just its last byte must all be
    // refused, as must one with a byte too many, so the length has to match exactly.
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, bytes.size() - 1})
        EXPECT_FALSE(decode_outcome(bytes.substr(0, cut), back)) << cut;
    EXPECT_FALSE(decode_outcome(bytes + "x", back));
}

// A deadline made without a time does not pass, however often it is asked; one made with a time
// must turn at that time and stay passed.
TEST(Deadline, PassesOnlyOnceItsTimeIsUp) {
    Deadline never;
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(never.passed());
    Deadline soon = Deadline::in_seconds(0.02);
    EXPECT_FALSE(soon.passed());
    unsigned long asked = 0;
    while (!soon.passed())
        ++asked; // a busy loop: the stride grows, the clock is read less often
    // The clock is read here after passed() has said yes, so a deadline that answered early,
    // between two readings of the clock, would fail.
    EXPECT_GE(Deadline::Clock::now(), soon.at());
    EXPECT_TRUE(soon.passed());
    // The time left stops at 0 once the deadline is behind, and does not go negative.
    EXPECT_EQ(soon.milliseconds_left(), 0);
    EXPECT_GT(asked, 0u);
}

// The quotes and the comma in the file name force the field to be quoted, and the negative seed
// and energy check the signs. Writing the rows read back and comparing the text covers each
// written field at once.
TEST(ExperimentCsv, RowsReadBackAsWritten) {
    RunRecord r;
    r.file = "a \"b\", c.csp";
    r.model = Model::Evolutionary;
    r.seed = -2;
    r.solved = 1;
    r.cycles = 12;
    r.energy = -1;
    r.seconds = 0.25;
    r.limit_hit = 0;
    r.restarts = 3;
    r.total_cycles = 40;
    r.index = 17;
    const std::string path = scratch("rows.csv");
    for (CsvColumns columns : {CsvColumns{}, CsvColumns{true, true}}) {
        {
            // The inner block ends the stream's life, which flushes and closes the file before
            // read_csv opens it.
            std::ofstream out(path);
            write_csv(out, {r, r}, columns);
        }
        CsvTable table;
        std::string error;
        ASSERT_TRUE(read_csv(path, table, error)) << error;
        EXPECT_TRUE(table.columns == columns);
        ASSERT_EQ(table.runs.size(), 2u);
        std::ostringstream again;
        write_csv(again, table.runs, columns);
        EXPECT_EQ(again.str(), read_whole(path));
        EXPECT_EQ(table.lines[1], 3u);
    }
    const struct {
        std::string text, error;
    } bad[] = {
        {"", ":0: empty"},
        {"file,model\n", ":1: not the header"},
        {csv_header({}) + "\na,stable,1,1,2,3,4,5,6,0.1,0\na,fast,1,1,2,3,4,5,6,0.1,0\n",
         ":3: unknown model \"fast\""},
        {csv_header({}) + "\na,stable,1,1,2,3,4,5,6,0.1\n", ":2: 10 fields where"},
        {csv_header({}) + "\na,stable,1,1,-2,3,4,5,6,0.1,0\n", ":2: column 5 is not"},
        {csv_header({}) + "\n\"a,stable,1,1,2,3,4,5,6,0.1,0\n", ":2: a quoted field"},
        {csv_header({}) + "\na,stable,1,1,2,3,4,5,6,x,0\n", ":2: the seconds"},
    };
    for (const auto& c : bad) {
        std::ofstream(path) << c.text;
        CsvTable table;
        std::string error;
        EXPECT_FALSE(read_csv(path, table, error)) << c.text;
        EXPECT_EQ(error.rfind(path + c.error, 0), 0u) << error;
    }
    std::remove(path.c_str());
}

// Runs cut by the time limit or lost with their worker are marked in the CSV and kept out
// of the statistics, counted apart, alike in the summary, the plot and after a merge; a
// CSV written before the stopped column existed still merges.
TEST(ExperimentCsv, RunsCutShortAreMarkedAndCountedApartEverywhere) {
    // One run of each kind for the same file: solved, run to its end without a solution, cut by
    // time, and lost with its worker.
    RunRecord solved, unsolved, timed, crashed;
    for (RunRecord* r : {&solved, &unsolved, &timed, &crashed})
        r->file = "p.csp";
    solved.solved = 1;
    solved.cycles = 10;
    solved.seed = 1;
    unsolved.cycles = 100;
    unsolved.seed = 2;
    timed.time_limited = 1;
    timed.cycles = 7;
    timed.seed = 3;
    crashed.crashed = 1;
    crashed.seed = 4;
    const std::vector<RunRecord> runs = {solved, unsolved, timed, crashed};

    const std::string fresh = scratch("fresh.csv"), old = scratch("old.csv");
    {
        std::ofstream out(fresh);
        write_csv(out, runs);
        std::ofstream before(old); // an older vorix-batch: no stopped column
        before << csv_header({}) << "\nq.csp,stable,1,1,5,0,0,0,0,0.1,0\n";
    }
    const std::vector<std::string> rows = lines_of(read_whole(fresh));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], csv_header({}) + ",stopped");
    EXPECT_EQ(rows[1].substr(rows[1].size() - 2), "0,") << "a run to its end: empty";
    EXPECT_EQ(rows[3].substr(rows[3].size() - 11), ",time-limit");
    EXPECT_EQ(rows[4].substr(rows[4].size() - 8), ",crashed");

    CsvTable merged;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(merge_csv_files({old, fresh}, merged, error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(merged.columns.stopped);
    ASSERT_EQ(merged.runs.size(), 5u);
    const std::vector<RunSummary> merged_summary = summarise(merged.runs);
    const std::vector<RunSummary> summary = summarise(runs);
    ASSERT_EQ(summary.size(), 1u);
    // The old file is given first, so its q.csp takes summary 0 and p.csp is summary 1.
    EXPECT_EQ(summary_line(merged_summary[1]), summary_line(summary[0]));
    // Two of the four runs count, one of them solved, hence 0.50. The unsolved one stands as
    // infinite, and even the first quartile is expected to be inf.
    EXPECT_EQ(summary_line(summary[0]),
              "summary file=p.csp model=stable runs=2 solved=0.50 cycles_q1=inf "
              "cycles_median=inf cycles_q3=inf seconds_q1=inf seconds_median=inf "
              "seconds_q3=inf time_limited=1 crashed=1");
    const std::string svg = plot_svg(runs);
    EXPECT_NE(svg.find("1/2 solved"), std::string::npos) << svg;
    EXPECT_NE(svg.find("(2 more cut short, not counted)"), std::string::npos);
    EXPECT_NE(svg.find("at 100 cycles"), std::string::npos) << "the limit line: runs to their end";
    std::remove(fresh.c_str());
    std::remove(old.c_str());
}

// The two files hold runs 0, 3 and 2, 5, as the first and third of three slices would.
TEST(ExperimentMerge, WarnsOfMissingSlicesAndPartialFiles) {
    std::vector<RunRecord> first(2), third(2);
    for (std::size_t k = 0; k < 2; ++k) {
        first[k].file = third[k].file = "p.csp";
        first[k].seed = first[k].index = 3 * k;
        third[k].seed = third[k].index = 3 * k + 2;
    }
    const std::string a = scratch("1.csv"), c = scratch("3.csv");
    {
        std::ofstream out_a(a), out_c(c);
        write_csv(out_a, first, CsvColumns{false, true});
        write_csv(out_c, third, CsvColumns{false, true}, "interrupted by SIGINT after 2 of 9 runs");
    }
    CsvTable merged;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(merge_csv_files({c, a}, merged, error, &warnings)) << error;
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], c + " is partial (interrupted by SIGINT after 2 of 9 runs): runs after "
                               "its last row are missing");
    // The range ends at the highest number present, 5, although the note speaks of 9 runs; between
    // 0 and 5 the numbers 1 and 4 are absent.
    EXPECT_EQ(warnings[1], "2 of the runs numbered 0 to 5 are missing (1, 4): a slice not given?");
    std::remove(a.c_str());
    std::remove(c.c_str());
}

} // namespace

// vorix-batch on many cores and machines, run as a user runs it: --jobs, --race, restarts,
// --max-seconds, --shard and --merge, and the README's GNU parallel recipe.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tools_test_util.h"

namespace {

Outcome batch_with(const char* program, const std::string& args) {
    return run_command(std::string(program) + " " + args);
}
Outcome batch(const std::string& args) {
    return batch_with(VORIX_BATCH, args);
}

// Output with the measured times taken out: everything else of a run is its seed's.
std::string without_times(const std::string& text) {
    static const std::regex times("seconds(_[a-z0-9]+)?=[0-9.inf]+|,[0-9]+\\.[0-9]{6},");
    return std::regex_replace(text, times, "<time>");
}

// The value of key= in a run line ("" when missing).
std::string field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(" " + key + "=");
    const std::size_t from = at == std::string::npos
                                 ? (line.rfind(key + "=", 0) == 0 ? key.size() + 1 : at)
                                 : at + key.size() + 2;
    if (from == std::string::npos) return "";
    if (key == "labels") return line.substr(from);
    return line.substr(from, line.find(' ', from) - from);
}

// 50 label pairs that never change, all on variable 0: every Evolutionary cycle evolves 50
// nodes on its table, so the evolved-node limits stop a run after 200 cycles.
std::string stuck_star(const Scratch& dir) {
    std::ofstream out(dir / "star.csp");
    out << "51 1\n";
    for (int v = 0; v < 51; ++v)
        out << "1 0\n";
    for (int i = 0; i < 102; ++i)
        out << "0\n";
    for (int p = 1; p <= 50; ++p)
        out << "9000 0 0 " << p << " 0\n";
    out << "9999\n";
    return dir / "star.csp";
}

struct SameAsAloneCase {
    const char* name;
    std::string args; // given with and without --jobs 2
    bool report;
};

TEST(BatchJobs, LinesCsvAndReportAreThoseOfTheRunsMadeAlone) {
    Scratch files;
    const std::string q8 = sample("queens8.csp"), q20 = sample("queens20.csp"),
                      ex = sample("example.csp"), star = stuck_star(files);
    const SameAsAloneCase cases[] = {
        {"several files", q8 + " " + q20 + " " + sample("colouring40x4.csp"), true},
        {"runs and models", "--runs 5 --model all --max-cycles 300 " + q20 + " " + ex, true},
        {"restarts", "--runs 3 --restart-cycles 4 --model sideways " + q20, true},
        {"evolved-node limits among good runs", "--runs 3 --model evolutionary " + star + " " + q8,
         false},
        {"a single run's evolved-node limit ends the command",
         "--model evolutionary " + star + " " + q8, false},
    };
    for (const SameAsAloneCase& c : cases) {
        Scratch dir;
        std::string alone_args = c.args + " --csv " + (dir / "alone.csv");
        std::string jobs_args = "--jobs 2 " + c.args + " --csv " + (dir / "jobs.csv");
        if (c.args.find("--runs") == std::string::npos) { // no experiment: no CSV
            alone_args = c.args;
            jobs_args = "--jobs 2 " + c.args;
        }
        if (c.report) {
            alone_args += " --report " + (dir / "r");
            jobs_args += " --report " + (dir / "r2");
        }
        const Outcome alone = batch(alone_args), jobs = batch(jobs_args);
        EXPECT_EQ(jobs.status, alone.status) << c.name << jobs.err;
        EXPECT_EQ(jobs.err, alone.err) << c.name;
        EXPECT_FALSE(jobs.out.empty()) << c.name;
        EXPECT_EQ(without_times(jobs.out), without_times(alone.out)) << c.name;
        EXPECT_EQ(without_times(read_whole(dir / "jobs.csv")),
                  without_times(read_whole(dir / "alone.csv")))
            << c.name;
        if (c.report) {
            const std::string a = read_whole(dir / "r"), j = read_whole(dir / "r2");
            ASSERT_GT(a.size(), 100u) << c.name;
            // Only the header line names the report file itself.
            EXPECT_EQ(j.substr(j.find('\n')), a.substr(a.find('\n'))) << c.name;
        }
    }
}

TEST(BatchJobs, ACrashedRunIsReportedAndTheOthersGoOn) {
    // The test build of vorix-batch crashes the run of the seed named in the environment.
    // (A sanitizer build is told to let the signal end the worker, as it would without it.)
    const Outcome o = run_command("VORIX_BATCH_CRASH_SEED=2 ASAN_OPTIONS=handle_segv=0 " +
                                  std::string(VORIX_BATCH_HOOKED) + " --jobs 2 --runs 4 " +
                                  sample("queens8.csp"));
    EXPECT_EQ(o.status, 1);
    const std::vector<std::string> lines = lines_of(o.out);
    ASSERT_EQ(lines.size(), 4u) << o.out;
    EXPECT_EQ(lines[1], "file=" + sample("queens8.csp") + " model=stable seed=2 crashed=SIGSEGV");
    for (int k : {0, 2, 3})
        EXPECT_EQ(field(lines[k], "solved"), "1") << lines[k];
    EXPECT_NE(o.err.find("the run of " + sample("queens8.csp") +
                         " (model stable, seed 2) ended with SIGSEGV"),
              std::string::npos)
        << o.err;
    // The normal build has no such hook.
    const Outcome normal = run_command("VORIX_BATCH_CRASH_SEED=2 " + std::string(VORIX_BATCH) +
                                       " --jobs 2 --runs 4 " + sample("queens8.csp"));
    EXPECT_EQ(normal.status, 0);
    EXPECT_EQ(normal.out.find("crashed"), std::string::npos);
}

TEST(BatchJobs, AStopSignalEndsEveryWorkerAndKeepsTheRunsBeforeIt) {
    Scratch dir;
    // example.csp has no solution: its runs go on until they are stopped.
    const std::string command = std::string(VORIX_BATCH) + " --jobs 2 --runs 2 --max-cycles " +
                                "4000000000 --report " + (dir / "r") + " --csv " + (dir / "c") +
                                " " + sample("queens8.csp") + " " + sample("example.csp") + " >" +
                                (dir / "out") + " 2>" + (dir / "err") + " & echo $! >" +
                                (dir / "pid") + "; wait";
    const std::string pid = "$(cat " + (dir / "pid") + ")";
    const Outcome o = run_command("{ (" + command + ") & sleep 0.5; W=$(pgrep -P " + pid +
                                  "); echo $W | wc -w; kill -INT " + pid +
                                  "; wait; for w in $W; do kill -0 $w 2>/dev/null && echo $w; "
                                  "done; echo end; }");
    EXPECT_EQ(o.out, "2\nend\n") << "two workers, none left after the stop";
    const std::vector<std::string> lines = lines_of(read_whole(dir / "out"));
    ASSERT_EQ(lines.size(), 2u) << "the queens8 runs came before the stop";
    EXPECT_EQ(field(lines[1], "seed"), "2");
    const std::string err = read_whole(dir / "err");
    EXPECT_EQ(err.rfind("vorix-batch: interrupted by SIGINT at cycle ", 0), 0u) << err;
    EXPECT_NE(err.find(" of " + sample("example.csp") +
                       " (model stable, seed 1); the CSV file keeps the 2 runs made, marked "
                       "partial\n"),
              std::string::npos)
        << err;
    const std::string report = read_whole(dir / "r");
    EXPECT_NE(report.find("Run interrupted at cycle "), std::string::npos);
    // The finished runs' rows are kept, in a CSV that says it is partial.
    const std::vector<std::string> rows = lines_of(read_whole(dir / "c"));
    ASSERT_EQ(rows.size(), 4u) << read_whole(dir / "c");
    EXPECT_EQ(rows[2].rfind(sample("queens8.csp") + ",stable,2,1,", 0), 0u) << rows[2];
    EXPECT_EQ(rows[3], "# partial: interrupted by SIGINT after 2 of 4 runs");
    const Outcome merged = batch("--merge --summary " + (dir / "c"));
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_NE(merged.err.find("warning: " + (dir / "c") + " is partial (interrupted by SIGINT"),
              std::string::npos)
        << merged.err;
}

// A worker stopped by someone (SIGSTOP) or deaf to every signal cannot hold the command past
// its time limit or its stop signal: it is continued, and killed after a grace period. Every
// command runs under `timeout`, so a failure ends in seconds too.
TEST(BatchJobs, AStoppedOrStuckWorkerCannotHoldTheCommand) {
    const std::string endless = " --jobs 2 --runs 2 --max-cycles 4000000000 " +
                                sample("example.csp") + " & P=$!; sleep 0.5; ";
    const std::string stop_a_worker = "kill -STOP $(pgrep -P $P | head -1); ";
    const std::string hook = std::string("VORIX_BATCH_HANG_SEED=2 ") + VORIX_BATCH_HOOKED;
    const struct {
        const char* name;
        std::string script; // ends with the status of vorix-batch
        int status;
        std::string line2; // the start of the second run's line
    } cases[] = {
        {"a stopped worker and the time limit",
         VORIX_BATCH + std::string(" --max-seconds 1") + endless + stop_a_worker + "wait $P", 0,
         "file=" + sample("example.csp") + " model=stable seed=2 stopped=time-limit "},
        {"a stopped worker and SIGTERM",
         VORIX_BATCH + endless + stop_a_worker + "kill -TERM $P; wait $P", 143, ""},
        {"a stuck worker and the time limit", hook + " --max-seconds 1" + endless + "wait $P", 1,
         "file=" + sample("example.csp") + " model=stable seed=2 crashed=killed"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome o = run_command("timeout -s KILL 60 sh -c '" + c.script + "'");
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(took, 30.0) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name << o.err;
        const std::vector<std::string> lines = lines_of(o.out);
        if (c.line2.empty()) continue;
        ASSERT_EQ(lines.size(), 2u) << c.name << o.out;
        EXPECT_EQ(lines[1].rfind(c.line2, 0), 0u) << c.name << lines[1];
    }
}

// The records of runs made by workers wait in a scratch directory; a write there that fails
// (the disk is full) fails the command and cuts the report after the runs before.
TEST(BatchJobs, AFullScratchDirectoryFailsTheCommandAndCutsTheReport) {
    Scratch dir;
    const std::string q8 = sample("queens8.csp");
    const Outcome full =
        run_command("VORIX_BATCH_FULL_SCRATCH_SEED=3 " + std::string(VORIX_BATCH_HOOKED) +
                    " --jobs 2 --runs 5 " + "--report " + (dir / "r") + " " + q8);
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(lines_of(full.out).size(), 5u) << "the runs themselves go on";
    EXPECT_NE(full.err.find("vorix-batch: the report records of the run of " + q8 +
                            " (model stable, seed 3) could not be written to the scratch "
                            "directory "),
              std::string::npos)
        << full.err;
    EXPECT_NE(full.err.find(": No space left on device; the report ends before them\n"),
              std::string::npos)
        << full.err;
    ASSERT_EQ(batch("--runs 2 --report " + (dir / "two") + " " + q8).status, 0);
    const std::string cut = read_whole(dir / "r"), two = read_whole(dir / "two");
    const std::string body = two.substr(two.find('\n'));
    ASSERT_EQ(cut.find(body), cut.find('\n')) << "the records of seeds 1 and 2, whole";
    EXPECT_EQ(
        cut.substr(cut.find('\n') + body.size())
            .rfind("Report cut after the last complete record: the next run's records could not "
                   "be written to the scratch directory ",
                   0),
        0u)
        << cut;
}

TEST(BatchRace, TheWinnersLineIsTheRunMadeAlone) {
    for (const char* args : {"--race --jobs 2 --runs 6 --model all ",
                             "--race --jobs 2 --restart luby:3 --model sideways "}) {
        const Outcome race = batch(args + sample("queens20.csp"));
        ASSERT_EQ(race.status, 0) << race.err;
        const std::vector<std::string> lines = lines_of(race.out);
        ASSERT_EQ(lines.size(), 1u) << race.out;
        const std::string& won = lines[0];
        EXPECT_EQ(field(won, "solved"), "1") << won;
        if (field(won, "model") == "complete") continue; // no run of the network to repeat
        const std::string cycles = field(won, "cycles");
        const std::string start =
            won.find(" start=greedy ") != std::string::npos ? " --start greedy" : "";
        const Outcome alone =
            batch("--model " + field(won, "model") + " --seed " + field(won, "seed") + start +
                  " --max-cycles " + cycles + " " + sample("queens20.csp"));
        ASSERT_EQ(lines_of(alone.out).size(), 1u);
        EXPECT_EQ(without_times(alone.out), without_times(won.substr(won.find("solved=")) + "\n"))
            << args;
    }
    const Outcome none = batch("--race --jobs 2 --runs 3 --max-cycles 50 " + sample("example.csp"));
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "file=" + sample("example.csp") + " solved=0 runs=3\n");
}

TEST(BatchRace, EveryMemberOnTwoWorkersRunsAndTimeMeansNoCycleLimit) {
    // example.csp has no solution. The complete search, given one choice, cannot prove it;
    // the network's runs go until the time limit (no cycle limit was given), and after the
    // first second the members beyond the two workers take turns: the three models from both
    // starts, and the complete search, seven runs.
    const Outcome o = batch("--race --jobs 2 --model all --complete-nodes 1 --max-seconds 1.6 " +
                            sample("example.csp"));
    // 1: the evolutionary run may meet its evolved-node limit before the time limit
    EXPECT_TRUE(o.status == 0 || o.status == 1) << o.err;
    EXPECT_EQ(o.out, "file=" + sample("example.csp") + " stopped=time-limit solved=0 runs=7\n");
    // with its budget, the complete search proves it at once and wins
    const Outcome proved = batch("--race --jobs 2 --model all " + sample("example.csp"));
    EXPECT_EQ(proved.out.rfind("file=" + sample("example.csp") +
                                   " model=complete seed=1 solved=0 unsatisfiable=1 nodes=",
                               0),
              0u)
        << proved.out;
}

TEST(BatchStructure, PruningProvesAnEmptyClusterAndTheGreedyStartIsRepeatable) {
    // two variables of one label each, and a forbidden pair of those labels: pruning leaves
    // the second variable without a label, so no run is made
    Scratch dir;
    const std::string none = dir / "none.csp";
    std::ofstream(none) << "2 1\n1 0\n1 0\n0\n0\n0\n0\n9000 0 0 1 0\n9999\n";
    const Outcome pruned = batch("--prune " + none);
    EXPECT_EQ(pruned.status, 0) << pruned.err;
    EXPECT_EQ(pruned.out, "solved=0 unsatisfiable=1\n");
    for (const char* jobs : {"", "--jobs 2 "}) {
        const Outcome runs = batch(std::string(jobs) + "--prune --runs 2 " + none);
        EXPECT_EQ(runs.out, "file=" + none + " model=stable seed=1 solved=0 unsatisfiable=1\n" +
                                "file=" + none + " model=stable seed=2 solved=0 unsatisfiable=1\n")
            << jobs;
    }
    const Outcome race = batch("--race --prune " + none);
    EXPECT_EQ(race.out, "file=" + none + " model=stable seed=1 solved=0 unsatisfiable=1\n");
    // the greedy start: the same seed, the same run, in this process and on workers
    const std::string args = "--start greedy --runs 3 --model sideways " + sample("queens20.csp");
    const Outcome here = batch(args), workers = batch("--jobs 2 " + args);
    ASSERT_EQ(here.status, 0) << here.err;
    EXPECT_EQ(without_times(here.out), without_times(workers.out));
    EXPECT_NE(here.out.find(" start=greedy solved="), std::string::npos) << here.out;
    // and a run without --start is the run it always was
    const Outcome plain = batch("--seed 4 " + sample("queens20.csp"));
    const Outcome random = batch("--seed 4 --start random " + sample("queens20.csp"));
    EXPECT_EQ(without_times(plain.out), without_times(random.out));
}

TEST(BatchRestarts, SameCommandSameOutputAndTheDocumentedSeeds) {
    const std::string args = "--runs 3 --seed 10 --restart-cycles 2 " + sample("queens20.csp");
    const Outcome first = batch(args), again = batch("--jobs 2 " + args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(without_times(first.out), without_times(again.out));
    const std::vector<std::string> lines = lines_of(first.out);
    ASSERT_EQ(lines.size(), 3u);
    for (long k = 0; k < 3; ++k) {
        const std::string& line = lines[k];
        const long restarts = std::stol(field(line, "restarts"));
        // Run k of 3 tries the seeds 10+k, 13+k, 16+k, ...: the last is 10 + k + 3 restarts.
        EXPECT_EQ(std::stol(field(line, "seed")), 10 + k + 3 * restarts) << line;
        EXPECT_EQ(std::stoul(field(line, "total_cycles")),
                  2 * restarts + std::stoul(field(line, "cycles")))
            << line;
    }
    // Luby: attempts of 1, 1, 2, 1, 1, 2, 4 times N cycles, the limit counting them all.
    const Outcome luby =
        batch("--restart luby:1 --max-cycles 12 --seed 5 --model stable " + sample("example.csp"));
    EXPECT_EQ(luby.out.rfind("file=" + sample("example.csp") +
                                 " model=stable seed=11 restarts=6 total_cycles=12 solved=0 "
                                 "cycles=4 ",
                             0),
              0u)
        << luby.out;
}

TEST(BatchTimeLimit, StopsALongRunARaceAndAnExperimentAndSaysSo) {
    const std::string endless = " --max-cycles 4000000000 " + sample("example.csp");
    for (const char* args : {"--max-seconds 0.3", "--max-seconds 0.3 --jobs 2 --runs 4",
                             "--max-seconds 0.3 --race --jobs 2 --runs 4"}) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome o = batch(args + endless);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(took, 3.0) << args;
        EXPECT_EQ(o.status, 0) << args << o.err;
        EXPECT_NE(o.out.find("stopped=time-limit "), std::string::npos) << args << o.out;
    }
}

TEST(BatchShards, SlicesMergedAreTheWholeExperiment) {
    Scratch dir;
    const std::string runs = "--runs 5 --model all --max-cycles 300 --quiet " +
                             sample("queens8.csp") + " " + sample("queens20.csp") + " " +
                             sample("example.csp");
    const Outcome whole = batch(runs + " --summary --csv " + (dir / "whole.csv"));
    ASSERT_EQ(whole.status, 0) << whole.err;
    for (const char* k : {"1", "2", "3"})
        ASSERT_EQ(batch(runs + " --shard " + k + "/3 --csv " + (dir / k)).status, 0);
    // Any order of the slices: the run column puts the rows back.
    const Outcome merged = batch("--merge " + (dir / "3") + " " + (dir / "1") + " " + (dir / "2") +
                                 " --summary --csv " + (dir / "merged.csv"));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(without_times(merged.out), without_times(whole.out));
    EXPECT_EQ(without_times(read_whole(dir / "merged.csv")),
              without_times(read_whole(dir / "whole.csv")));
    const std::size_t rows = lines_of(read_whole(dir / "1")).size() - 1;
    EXPECT_EQ(rows, 15u) << "45 runs dealt round-robin to 3 slices";
}

TEST(BatchMerge, RefusesRepeatedRunsAndOtherColumnsWithFileAndLine) {
    Scratch dir;
    const std::string q8 = sample("queens8.csp");
    ASSERT_EQ(batch("--runs 2 --quiet --csv " + (dir / "a.csv") + " " + q8).status, 0);
    ASSERT_EQ(batch("--runs 3 --quiet --csv " + (dir / "b.csv") + " " + q8).status, 0);
    ASSERT_EQ(batch("--runs 2 --quiet --shard 1/1 --csv " + (dir / "s.csv") + " " + q8).status, 0);
    std::ofstream(dir / "bad.csv") << "file,model,seed,solved\n";
    const struct {
        std::string args, error;
    } cases[] = {
        {(dir / "a.csv") + " " + (dir / "b.csv"), (dir / "b.csv") + ":2: the run of " + q8 +
                                                      " (model stable, seed 1) is also in " +
                                                      (dir / "a.csv") + ":2"},
        {(dir / "a.csv") + " " + (dir / "s.csv"),
         (dir / "s.csv") + ":1: the columns differ from those of " + (dir / "a.csv")},
        {dir / "bad.csv", (dir / "bad.csv") + ":1: not the header of a CSV file of vorix-batch"},
    };
    for (const auto& c : cases) {
        const Outcome o = batch("--merge --summary " + c.args);
        EXPECT_EQ(o.status, 2) << c.args;
        EXPECT_EQ(o.err, "vorix-batch: " + c.error + "\n");
        EXPECT_EQ(o.out, "");
    }
    EXPECT_EQ(batch("--merge --jobs 2 " + (dir / "a.csv")).status, 2);
}

TEST(BatchRecipes, TheReadmesGnuParallelRecipeGivesTheSingleRunSummary) {
    if (std::system("parallel --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed";
    // The recipe as the README shows it, with two job slots on this machine.
    const std::vector<std::string> readme = lines_of(read_whole(VORIX_SOURCE_DIR "/README.md"));
    std::string recipe;
    for (std::size_t i = 0; i < readme.size(); ++i)
        if (readme[i].rfind("parallel -j2 vorix-batch", 0) == 0) {
            for (std::size_t j = i - 1; j + 1 < readme.size() && j <= i + 1; ++j)
                recipe += readme[j] + "\n";
            break;
        }
    ASSERT_NE(recipe.find("--merge shard-*.csv --summary"), std::string::npos) << recipe;
    Scratch dir;
    ASSERT_EQ(std::system(("mkdir -p " + (dir / "CSPFiles") + " && cp " + sample("quota.csp") +
                           " " + (dir / "CSPFiles/quota.csp"))
                              .c_str()),
              0);
    const std::string tools =
        std::string(VORIX_BATCH).substr(0, std::string(VORIX_BATCH).rfind('/'));
    std::ofstream(dir / "recipe.sh") << recipe;
    const Outcome merged = run_command("cd " + dir.path() + " && PATH=" + tools +
                                       ":$PATH PARALLEL_HOME=" + dir.path() + " sh recipe.sh");
    ASSERT_EQ(merged.status, 0) << recipe << merged.err;
    const std::regex options(" --shard \\S+ --csv \\S+");
    std::smatch runs;
    const std::string line = lines_of(recipe)[1];
    ASSERT_TRUE(std::regex_search(line, runs, std::regex("vorix-batch (.*) CSPFiles/quota\\.csp")));
    const std::string alone_args = std::regex_replace(runs[1].str(), options, "");
    const Outcome alone = run_command("cd " + dir.path() + " && " + VORIX_BATCH + " " + alone_args +
                                      " --summary CSPFiles/quota.csp");
    ASSERT_EQ(alone.status, 0) << alone_args << alone.err;
    EXPECT_FALSE(alone.out.empty());
    EXPECT_EQ(without_times(merged.out), without_times(alone.out));
}

} // namespace

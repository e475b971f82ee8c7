// The sliced generation job: the same bytes as the writers, progress, stopping, failures,
// and a file that appears only when all of it was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capture.h"
#include "generator/gen_binary.h"
#include "generator/gen_general.h"
#include "generator/generation_job.h"
#include "support/output_file.h"
#include "generator/work_estimate.h"
#include "scratch_dir.h"

namespace {

// Tests GenerationJob, which writes a CSP file in slices, along with the size estimate and the
// output file beneath it. The parameter builder here supplies a valid mixture of the four kinds,
// and the expected bytes come from running the plain writers on a string with the same seed. A job
// is started and then stepped with a budget until step returns false, or run in one call; its
// state, message, progress and record counts are read afterwards. Most tests work in a scratch
// directory and look at its entries too, because an unfinished job must leave nothing behind.
GeneratorParameters mixture(int variables, int values) {
    GeneratorParameters p;
    p.variables = variables;
    p.values = values;
    p.include_binary = true;
    p.binary_density = 60;
    p.binary_tightness = 30;
    p.include_illegal = true;
    p.illegal_density = 20;
    p.illegal_tightness = 2;
    p.include_atmost = true;
    p.atmost_count = 4;
    p.atmost_arity = 3;
    p.atmost_tightness = 2;
    p.include_atleast = true;
    p.atleast_count = 3;
    p.atleast_arity = 2;
    p.atleast_tightness = 1;
    return p;
}

// The file as the whole-file writers produce it, in the window's order.
std::string expected_file(const GeneratorParameters& p, long seed) {
    // One state passes through the writers, so the draws of one kind affect the next. The order
    // here must stay that of the job, or the bytes differ even with equal seeds.
    return capture(seed, [&](GeneratorState& g) {
        write_header(g, p.variables, p.values);
        // The fractions are narrowed to float before the call, since the rounded number of pairs
        // or ones can depend on that precision.
        if (p.include_binary)
            gen_binary(g, p.variables, p.values, static_cast<float>(p.binary_density_fraction()),
                       static_cast<float>(p.binary_compatible_fraction()));
        if (p.include_illegal)
            gen_illegal(g, p.variables, p.values, p.illegal_density_fraction(),
                        p.illegal_tightness);
        if (p.include_atmost)
            gen_at(g, 9010, p.variables, p.values, p.atmost_arity, p.atmost_tightness,
                   p.atmost_count);
        if (p.include_atleast)
            gen_at(g, 9020, p.variables, p.values, p.atleast_arity, p.atleast_tightness,
                   p.atleast_count);
        write_footer(g);
    });
}

// Fixes the seed, which makes a job's bytes comparable with expected_file for the same number.
GenerationOptions seeded(unsigned long seed) {
    GenerationOptions options;
    options.seeded = true;
    options.seed = seed;
    return options;
}

struct Mixture {
    const char* name;
    GeneratorParameters parameters;
};

void PrintTo(const Mixture& m, std::ostream* os) {
    *os << m.name;
}

// Starts each entry from the full mixture and switches kinds off. The numbers of the kinds that
// are off remain set, so the tests also show that those numbers add nothing to the file.
std::vector<Mixture> mixtures() {
    std::vector<Mixture> all;
    all.push_back({"EveryKind", mixture(9, 4)});
    GeneratorParameters binary_only = mixture(15, 6);
    binary_only.include_illegal = binary_only.include_atmost = binary_only.include_atleast = false;
    all.push_back({"BinaryOnly", binary_only});
    GeneratorParameters illegal_only = mixture(11, 3);
    illegal_only.include_binary = illegal_only.include_atmost = illegal_only.include_atleast =
        false;
    all.push_back({"IllegalOnly", illegal_only});
    GeneratorParameters cardinality = mixture(6, 5);
    cardinality.include_binary = cardinality.include_illegal = false;
    all.push_back({"CardinalityOnly", cardinality});
    GeneratorParameters binary_and_atleast = mixture(8, 8);
    binary_and_atleast.include_illegal = binary_and_atleast.include_atmost = false;
    all.push_back({"BinaryAndAtLeast", binary_and_atleast});
    return all;
}

class SameBytes : public testing::TestWithParam<Mixture> {};

TEST_P(SameBytes, AsTheWritersWhateverTheSliceSize) {
    ScratchDir dir;
    GeneratorParameters p = GetParam().parameters;
    p.filename = dir / "out.csp";
    const std::string expected = expected_file(p, 2024);
    // A budget of 1 pauses the job at as many places as possible, 7 and 500 pause it at others,
    // and 2^30 is far more work than these small files hold. The bytes must not depend on where
    // the pauses fall.
    for (std::uint64_t budget : {1ull, 7ull, 500ull, 1ull << 30}) {
        GenerationJob job(p, seeded(2024));
        ASSERT_TRUE(job.start()) << job.message();
        double done = 0;
        // step returns true while work remains. False means finished, failed or cancelled, so the
        // state has to be asked afterwards.
        while (job.step(budget)) {
            // Progress may stand still between two slices but must not go back or pass the total.
            ASSERT_GE(job.progress().done, done) << "budget " << budget;
            done = job.progress().done;
            ASSERT_LE(done, job.progress().total);
        }
        ASSERT_EQ(job.state(), JobState::Done) << job.message();
        EXPECT_EQ(job.message(), "CSP file generated successfully");
        const std::string written = read_file(p.filename);
        EXPECT_EQ(written, expected) << "budget " << budget;
        EXPECT_EQ(job.bytes(), written.size());
        GenerationProgress progress = job.progress();
        // At the end the work done must equal the total exactly, so the total has to count the
        // same units as the steps.
        EXPECT_EQ(static_cast<double>(progress.done), progress.total);
    }
}

INSTANTIATE_TEST_SUITE_P(Mixtures, SameBytes, testing::ValuesIn(mixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

// Four variables have 6 pairs, all taken at density 100. The at-most and at-least numbers are
// simply the counts set in the mixture.
TEST(Job, CountsTheRecordsOfEachKind) {
    ScratchDir dir;
    GeneratorParameters p = mixture(4, 3);
    p.binary_density = 100;
    p.illegal_density = 100;
    p.filename = dir / "count.csp";
    GenerationJob job(p, seeded(5));
    ASSERT_TRUE(job.run()) << job.message();
    EXPECT_EQ(job.records().binary, 6u);
    EXPECT_EQ(job.records().illegal, 10u); // two for each of the five combinations
    EXPECT_EQ(job.records().atmost, 4u);
    EXPECT_EQ(job.records().atleast, 3u);
}

TEST(Job, SeededRunsAreByteIdentical) {
    ScratchDir dir;
    GeneratorParameters p = mixture(10, 5);
    p.filename = dir / "first.csp";
    ASSERT_TRUE(GenerationJob(p, seeded(77)).run());
    // Just the file name differs between these two runs, so it must not influence the contents.
    GeneratorParameters q = p;
    q.filename = dir / "second.csp";
    ASSERT_TRUE(GenerationJob(q, seeded(77)).run());
    GeneratorParameters other = p;
    other.filename = dir / "other.csp";
    ASSERT_TRUE(GenerationJob(other, seeded(78)).run());
    EXPECT_EQ(read_file(p.filename), read_file(q.filename));
    EXPECT_NE(read_file(p.filename), read_file(other.filename));
}

TEST(Job, ProgressCountsCombinationsUpToTheTotal) {
    ScratchDir dir;
    GeneratorParameters p = mixture(12, 3);
    p.include_binary = p.include_atmost = p.include_atleast = false;
    p.filename = dir / "progress.csp";
    GenerationJob job(p, seeded(1));
    ASSERT_TRUE(job.start());
    // Subsets of 12 variables without the empty one, the 12 single ones and the 66 pairs: 4017
    // combinations.
    EXPECT_EQ(job.progress().combinations_total, 4096 - 1 - 12 - 66);
    std::uint64_t last = 0;
    int slices = 0;
    while (job.step(100)) {
        GenerationProgress progress = job.progress();
        EXPECT_GE(progress.combinations_done, last);
        EXPECT_LE(static_cast<double>(progress.done), progress.total);
        last = progress.combinations_done;
        ++slices;
    }
    EXPECT_GT(slices, 10);
    // The density is 20 %, yet the count reaches the full total: combinations that write no record
    // are counted as done too.
    EXPECT_EQ(job.progress().combinations_done, 4096u - 1 - 12 - 66);
}

TEST(Job, CancelLeavesNoFileAndTheOldTargetUntouched) {
    ScratchDir dir;
    // 16 variables give 65399 combinations, so five slices of 1000 end well before the job does.
    GeneratorParameters p = mixture(16, 3);
    p.filename = dir / "kept.csp";
    write_file(p.filename, "old contents\n");
    GenerationJob job(p, seeded(3));
    ASSERT_TRUE(job.start());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(job.step(1000));
    // The new contents go to a second file beside the target, which is why the old one is still
    // whole when the job is cancelled.
    EXPECT_EQ(dir.entries().size(), 2u); // the target and the file being written
    job.cancel();
    EXPECT_EQ(job.state(), JobState::Cancelled);
    // A cancelled job stays cancelled: a further step does nothing and reports that there is no
    // more to do.
    EXPECT_FALSE(job.step(1000));
    EXPECT_EQ(read_file(p.filename), "old contents\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"kept.csp"});
}

TEST(Job, AbandonedUnfinishedLeavesNothing) {
    ScratchDir dir;
    GeneratorParameters p = mixture(14, 3);
    p.filename = dir / "new.csp";
    {
        // The inner scope destroys the job half-way without a call to cancel; its destructor has
        // to remove the file being written.
        GenerationJob job(p, seeded(3));
        ASSERT_TRUE(job.start());
        ASSERT_TRUE(job.step(100));
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(Job, RefusedParametersOpenNothing) {
    ScratchDir dir;
    // The defaults have every kind switched off, so the parameter check turns them down before a
    // file is opened.
    GeneratorParameters p;
    p.filename = dir / "never.csp";
    GenerationJob job(p);
    EXPECT_FALSE(job.start());
    EXPECT_EQ(job.state(), JobState::Refused);
    EXPECT_EQ(job.message(), "No constraint types specified");
    EXPECT_TRUE(dir.entries().empty());
}

TEST(Job, WindowBufferRefusesNamesOverThirtyNineCharacters) {
    ScratchDir dir;
    // The limit counts the whole name as given, so the test works with bare names in the current
    // directory; the path of the scratch directory would use up part of the 39 characters.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    GeneratorParameters p = mixture(5, 3);
    GenerationOptions window;
    window.window_name_limit = true;

    p.filename = std::string(35, 'n') + ".csp"; // 39 characters fit
    GenerationJob fits(p, window);
    EXPECT_TRUE(fits.run()) << fits.message();

    // One character more than above, 36 + 4 = 40, and the job is refused before it creates
    // anything.
    p.filename = std::string(36, 'n') + ".csp";
    GenerationJob too_long(p, window);
    EXPECT_FALSE(too_long.start());
    EXPECT_EQ(too_long.state(), JobState::Refused);
    EXPECT_EQ(too_long.message(), "File name too long (at most 39 characters): " + p.filename);
    EXPECT_FALSE(file_exists(p.filename));

    GenerationJob batch(p); // no buffer outside the window
    EXPECT_TRUE(batch.run()) << batch.message();
    EXPECT_TRUE(file_exists(p.filename));
    // The working directory belongs to the whole process, so it is moved away from the scratch
    // directory again.
    ASSERT_EQ(::chdir("/"), 0);
}

struct OpenFailure {
    const char* name;
    std::string path;
};

void PrintTo(const OpenFailure& f, std::ostream* os) {
    *os << '"' << f.path << '"';
}

class CannotOpen : public testing::TestWithParam<OpenFailure> {};

// The parameters are valid, so the state is Failed and not Refused: the job got as far as opening
// the file.
TEST_P(CannotOpen, SaysSoAndWritesNothing) {
    GeneratorParameters p = mixture(5, 3);
    p.filename = GetParam().path;
    GenerationJob job(p);
    EXPECT_FALSE(job.start());
    EXPECT_EQ(job.state(), JobState::Failed);
    EXPECT_EQ(job.message(), "Could not open " + p.filename);
}

// Four ways for an open to fail: no such directory, a directory in place of a file, no name at
// all, and a file system that lets no file be created.
INSTANTIATE_TEST_SUITE_P(
    Paths, CannotOpen,
    testing::Values(OpenFailure{"MissingDirectory", "/nonexistent-mkprob-dir/out.csp"},
                    OpenFailure{"ADirectory", "/tmp"}, OpenFailure{"EmptyName", ""},
                    OpenFailure{"UnwritableFileSystem", "/proc/mkprob-out.csp"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Job, WriteErrorFailsAndLeavesTheTargetAsItWas) {
    ScratchDir dir;
    // The illegal records alone go far beyond 20000 bytes: 16278 combinations, about a fifth of
    // them taken, with two records each.
    GeneratorParameters p = mixture(14, 6);
    p.filename = dir / "full.csp";
    write_file(p.filename, "old contents\n");
    // A file size limit stands in for a full disk: writes past it fail with EFBIG.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = saved;
    // Just the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    limit.rlim_cur = 20000;
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // returns an error that the job can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    GenerationJob job(p, seeded(1));
    bool done = job.run();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are put back before the first expectation, because they apply to the whole
    // process, including the test program's own output.
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(done);
    EXPECT_EQ(job.state(), JobState::Failed);
    EXPECT_EQ(job.message(), "Could not write " + p.filename + ": File too large");
    EXPECT_EQ(read_file(p.filename), "old contents\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"full.csp"});
}

TEST(Job, NewFileHasMode0664UnderTheMask) {
    ScratchDir dir;
    GeneratorParameters p = mixture(5, 3);
    p.filename = dir / "mode.csp";
    // This mask removes the write bit for others only, so the group's write bit remains visible.
    // The mask is process-wide and is restored before the assertion that may leave the test.
    mode_t saved = ::umask(002);
    GenerationJob job(p);
    bool done = job.run();
    ::umask(saved);
    ASSERT_TRUE(done) << job.message();
    struct stat status;
    ASSERT_EQ(::stat(p.filename.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0664u);
}

TEST(Job, ReplacingAFileKeepsItsPermissions) {
    ScratchDir dir;
    GeneratorParameters p = mixture(5, 3);
    p.filename = dir / "private.csp";
    write_file(p.filename, "old\n");
    // A mode that a newly created file would not get under a usual mask, so finding it afterwards
    // shows it was taken over from the old file.
    ASSERT_EQ(::chmod(p.filename.c_str(), 0600), 0);
    ASSERT_TRUE(GenerationJob(p).run());
    struct stat status;
    ASSERT_EQ(::stat(p.filename.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_NE(read_file(p.filename), "old\n");
}

TEST(Job, ALinkedTargetIsReplacedWhereItLies) {
    ScratchDir dir;
    GeneratorParameters p = mixture(5, 3);
    write_file(dir / "real.csp", "old\n");
    // The link's target is relative, so it has to be resolved against the link's directory and not
    // the working directory.
    ASSERT_EQ(::symlink("real.csp", (dir / "link.csp").c_str()), 0);
    p.filename = dir / "link.csp";
    ASSERT_TRUE(GenerationJob(p, seeded(4)).run());
    struct stat status;
    // lstat looks at the link itself. Had the new file been put in the link's place, this would
    // find a regular file and real.csp would keep its old contents.
    ASSERT_EQ(::lstat(p.filename.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(read_file(dir / "real.csp"), expected_file(p, 4));
}

TEST(Job, ADeviceIsWrittenInPlace) {
    GeneratorParameters p = mixture(6, 3);
    // A device must not be replaced by a new file of its name. The bytes vanish, but the job still
    // counts them.
    p.filename = "/dev/null";
    GenerationJob job(p);
    EXPECT_TRUE(job.run()) << job.message();
    EXPECT_GT(job.bytes(), 0u);
}

TEST(Job, DefaultNameFollowsTheCSPFilesDirectory) {
    ScratchDir dir;
    // The default name is looked up relative to the working directory, which is therefore an empty
    // scratch directory at first.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    EXPECT_EQ(default_output_name(), "temp.csp");
    ASSERT_EQ(::mkdir("CSPFiles", 0755), 0);
    EXPECT_EQ(default_output_name(), "CSPFiles/temp.csp");
    ASSERT_EQ(::chdir("/"), 0);
}

TEST(Estimate, CombinationsAndRecords) {
    // The count is 2^n - 1 - n - n(n-1)/2. For 4 that is 16 - 1 - 4 - 6 = 5, and for 2 nothing
    // remains.
    EXPECT_EQ(illegal_combinations(2), 0);
    EXPECT_EQ(illegal_combinations(3), 1);
    EXPECT_EQ(illegal_combinations(4), 5);
    EXPECT_EQ(illegal_combinations(20), 1048365);
    EXPECT_EQ(illegal_combinations(24), 16776915);

    GeneratorParameters p = mixture(10, 4);
    p.illegal_density = 50;
    p.illegal_tightness = 3;
    WorkEstimate e = estimate_work(p);
    // 1024 - 1 - 10 - 45 = 968 combinations for 10 variables. Half of them with three records each
    // make 1452 expected records.
    EXPECT_EQ(e.combinations, 968);
    EXPECT_DOUBLE_EQ(e.illegal_records, 968 * 0.5 * 3);
    EXPECT_EQ(e.binary_records, 27); // 45 pairs at 60 %
}

TEST(Estimate, BytesAreCloseToTheFile) {
    ScratchDir dir;
    for (GeneratorParameters p : {mixture(12, 5), mixture(6, 9)}) {
        p.filename = dir / "size.csp";
        GenerationJob job(p, seeded(9));
        ASSERT_TRUE(job.run());
        double estimate = estimate_work(p).bytes;
        // How many combinations are taken and how long the numbers are depends on the draws, so
        // the estimate may be off by 15 % of the real size.
        EXPECT_NEAR(estimate, static_cast<double>(job.bytes()), 0.15 * job.bytes());
    }
    GeneratorParameters header_only;
    header_only.variables = 12;
    header_only.values = 11;
    std::string text = capture(1, [](GeneratorState& g) {
        write_header(g, 12, 11);
        write_footer(g);
    });
    // Header and end record involve no draws, so here the estimate must be exact. With 12
    // variables and 11 values, numbers of two digits occur as well, which a fixed width per number
    // would get wrong.
    EXPECT_EQ(estimate_work(header_only).bytes, static_cast<double>(text.size()));
}

// No piece is written in one go: a header of 199 x 2^31 numbers, a matrix of 46341 x 46341
// entries, 2^31 records of one combination, all go on in slices of about their budget.
struct HugeCase {
    const char* name;
    GeneratorParameters parameters;
};

void PrintTo(const HugeCase& h, std::ostream* os) {
    *os << h.name;
}

// Each case passes the parameter checks, with 199 as the largest number of variables allowed, and
// puts its bulk into one piece.
std::vector<HugeCase> huge_cases() {
    GeneratorParameters header;
    header.variables = 199;
    header.values = 2147483647;
    header.include_atmost = true;
    // The smallest valid at-most section; it is there because at least one kind must be on.
    header.atmost_count = header.atmost_arity = header.atmost_tightness = 1;
    GeneratorParameters matrix;
    matrix.variables = 199;
    // 46341 x 46341 is 2147488281, just above the largest 32-bit int of 2147483647, so counting
    // entries in an int would overflow.
    matrix.values = 46341;
    matrix.include_binary = true;
    matrix.binary_density = 100;
    matrix.binary_tightness = 50;
    GeneratorParameters records;
    records.variables = 199;
    records.values = 5;
    records.include_illegal = true;
    records.illegal_density = 100;
    // Density 100 takes the first combination, {0, 1, 2}, and the job then has more than two
    // billion records to write before it reaches the next one.
    records.illegal_tightness = 2147483647;
    return {{"Header", header}, {"Matrix", matrix}, {"RecordsOfOneCombination", records}};
}

class Slices : public testing::TestWithParam<HugeCase> {};

// Guards against a step that finishes a whole piece before looking at its budget, which would
// block the caller for a long time. Writing to the null device keeps the output from filling a
// disk.
TEST_P(Slices, WriteAboutTheirBudgetWhateverThePiece) {
    GeneratorParameters p = GetParam().parameters;
    p.filename = "/dev/null";
    GenerationJob job(p, seeded(1));
    ASSERT_TRUE(job.start()) << job.message();
    // Taken after start, so bytes written while starting are not charged to the first slice.
    std::uint64_t before = job.bytes();
    for (int slice = 0; slice < 200; ++slice) {
        ASSERT_TRUE(job.step(1000));
        const std::uint64_t after = job.bytes();
        // A unit writes at most a line of two numbers.
        EXPECT_LE(after - before, 1000u * 24 + 4096) << "slice " << slice;
        before = after;
    }
    // The huge piece is nowhere near its end, so the job is dropped here.
    job.cancel();
}

// The progress moves with every slice while the one huge piece is being written: each report
// the window or mkprob-batch takes between slices shows more work done.
TEST_P(Slices, ReportMoreWorkDoneInsideTheHugePiece) {
    GeneratorParameters p = GetParam().parameters;
    p.filename = "/dev/null";
    GenerationJob job(p, seeded(1));
    ASSERT_TRUE(job.start()) << job.message();
    GenerationProgress last = job.progress();
    // One counts the slices, the other those that raised the work done; they must be equal at the
    // end, so no slice may leave the progress unchanged.
    int reports = 0, moved = 0;
    for (int slice = 0; slice < 50; ++slice) {
        ASSERT_TRUE(job.step(1000));
        const GenerationProgress now = job.progress();
        ++reports;
        moved += now.done > last.done;
        // With 199 variables there are close to 2^199 combinations, so the share can be minute,
        // but it must still be above 0. The upper bound holds since 50 slices of 1000 units are
        // 50000 against billions.
        EXPECT_GT(now.share(), 0);
        EXPECT_LT(now.share(), 1e-3);
        last = now;
    }
    // Still inside the first piece after the header: no combination or record finished.
    EXPECT_EQ(last.combinations_done, 0u);
    // The bound of 1 leaves room for the matrix under way to be counted already.
    EXPECT_LE(job.records().binary, 1u);
    EXPECT_EQ(job.records().illegal, 0u);
    EXPECT_EQ(moved, reports);
    job.cancel();
}

INSTANTIATE_TEST_SUITE_P(Huge, Slices, testing::ValuesIn(huge_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening a pipe for writing normally waits until a reader appears. Here open must return at once
// with a reason, so the caller does not hang.
TEST(Output, ANamedPipeThatNoOneReadsIsRefused) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    OutputFile file;
    EXPECT_FALSE(file.open(dir / "pipe"));
    EXPECT_EQ(file.error_text(), "no process reads it");
}

TEST(Output, TwoFilesAreInstalledTogetherOrNotAtAll) {
    ScratchDir dir;
    write_file(dir / "a.csp", "old csp\n");
    write_file(dir / "a.csp.map", "old map\n");
    {
        OutputFile csp, map;
        ASSERT_TRUE(csp.open(dir / "a.csp"));
        ASSERT_TRUE(map.open(dir / "a.csp.map"));
        csp.stream() << "new csp\n";
        map.stream() << "new map\n";
        // finish completes the written file but leaves the target alone. Both files must be
        // finished before install_together puts them in place.
        ASSERT_TRUE(csp.finish());
        ASSERT_TRUE(map.finish());
        EXPECT_EQ(read_file(dir / "a.csp"), "old csp\n") << "finished is not yet in place";
        ASSERT_TRUE(install_together(csp, map));
    }
    EXPECT_EQ(read_file(dir / "a.csp"), "new csp\n");
    EXPECT_EQ(read_file(dir / "a.csp.map"), "new map\n");
    EXPECT_EQ(dir.entries().size(), 2u);

    // The first cannot be renamed (a directory took its name meanwhile): the second is put
    // back as it was.
    {
        OutputFile csp, map;
        ASSERT_TRUE(csp.open(dir / "b.csp"));
        ASSERT_TRUE(map.open(dir / "a.csp.map"));
        csp.stream() << "newer csp\n";
        map.stream() << "newer map\n";
        ASSERT_TRUE(csp.finish());
        ASSERT_TRUE(map.finish());
        // The directory is made after open, which would have refused it, so the failure comes at
        // the moment of installing. The file put inside keeps the directory from being replaced or
        // removed as an empty one.
        ASSERT_EQ(::mkdir((dir / "b.csp").c_str(), 0755), 0);
        write_file(dir / "b.csp/inside", "x");
        EXPECT_FALSE(install_together(csp, map));
        EXPECT_FALSE(csp.error_text().empty());
    }
    // The map was ready to install but must show the contents from the first round, not the newer
    // ones.
    EXPECT_EQ(read_file(dir / "a.csp.map"), "new map\n");
    std::vector<std::string> names = dir.entries();
    // A directory lists its entries in no fixed order, so they are sorted before comparing.
    // Exactly three names also means that no temporary or backup file is left over.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.csp", "a.csp.map", "b.csp"}));
}

} // namespace

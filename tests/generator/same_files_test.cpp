// Generated files stay what they were: the bytes of a table of seeded generations are pinned,
// and generations run side by side write what each writes alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "generator/generation_job.h"
#include "scratch_dir.h"

namespace {

// The parameters as mkprob-batch takes them on its command line.
GeneratorParameters parameters(const std::string& options) {
    // Reads the options word by word, and each switch pulls the numbers after it straight into its
    // fields: "--binary 40 30" sets include_binary, density 40 and tightness 30. Fields whose
    // switch is absent keep the defaults of GeneratorParameters.
    GeneratorParameters p;
    std::istringstream in(options);
    std::string option;
    while (in >> option) {
        if (option == "--vars") {
            in >> p.variables;
        } else if (option == "--values") {
            in >> p.values;
        } else if (option == "--binary") {
            p.include_binary = true;
            in >> p.binary_density >> p.binary_tightness;
        } else if (option == "--illegal") {
            p.include_illegal = true;
            in >> p.illegal_density >> p.illegal_tightness;
        } else if (option == "--atmost") {
            p.include_atmost = true;
            in >> p.atmost_count >> p.atmost_arity >> p.atmost_tightness;
        } else if (option == "--atleast") {
            p.include_atleast = true;
            in >> p.atleast_count >> p.atleast_arity >> p.atleast_tightness;
        } else {
            // The function returns a value, so the failure is recorded without leaving it, as an
            // ASSERT would have to. The words after an unknown option are then looked up as
            // options too.
            ADD_FAILURE() << "unknown option " << option;
        }
    }
    return p;
}

// Sets the flag together with the number, so that seed 0 counts as a chosen seed as well.
GenerationOptions seeded(unsigned long seed) {
    GenerationOptions options;
    options.seeded = true;
    options.seed = seed;
    return options;
}

// FNV-1a, 64 bits.
std::uint64_t fingerprint(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // The byte is unsigned, so values from 0x80 up change only the low eight bits of the hash
    // before the multiplication, which wraps modulo 2^64. An empty string gives the start value.
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// One row of the table: the options and seed that go in, the file size and hash that must come
// out.
struct PinnedFile {
    const char* options;
    unsigned long seed;
    std::size_t bytes;
    std::uint64_t fingerprint;
};

// googletest finds this overload through the namespace of PinnedFile and shows a failing row as
// the options that reproduce it.
void PrintTo(const PinnedFile& f, std::ostream* os) {
    *os << f.options << " --seed " << f.seed;
}

class Pinned : public testing::TestWithParam<PinnedFile> {};

// Runs one row to the end in its own directory. Size and hash are both EXPECTs, so a change
// reports whether the length moved or just the content.
TEST_P(Pinned, FileIsByteForByteAsBefore) {
    const PinnedFile& pinned = GetParam();
    ScratchDir dir;
    GeneratorParameters p = parameters(pinned.options);
    // Set after parsing, because the option table has no switch for the file name.
    p.filename = dir / "pinned.csp";
    GenerationJob job(p, seeded(pinned.seed));
    ASSERT_TRUE(job.run()) << job.message();
    const std::string written = read_file(p.filename);
    EXPECT_EQ(written.size(), pinned.bytes);
    EXPECT_EQ(fingerprint(written), pinned.fingerprint);
}

// Every kind alone and together; seeds 0, small, and 2^32 - 1 (a negative 32-bit seed).
INSTANTIATE_TEST_SUITE_P(
    Kinds, Pinned,
    testing::Values(
        PinnedFile{"--vars 12 --values 5 --binary 40 30", 7, 1869, 0x87a769a4741ebf5full},
        PinnedFile{"--vars 5 --values 99 --binary 60 20", 2024, 120704, 0x74689968091815f4ull},
        PinnedFile{"--vars 199 --values 2 --binary 3 50", 4294967295ul, 12582,
                   0xf73049e2e82ba3f6ull},
        PinnedFile{"--vars 10 --values 4 --illegal 20 3", 1, 16782, 0x3b1866b4b0a82405ull},
        PinnedFile{"--vars 7 --values 5 --illegal 100 2", 4294967295ul, 4773,
                   0x14ff2c69cbec24fdull},
        PinnedFile{"--vars 15 --values 10 --atmost 20 5 3", 0, 1419, 0x6d7257767da32543ull},
        PinnedFile{"--vars 15 --values 10 --atleast 20 9 4", 7, 1752, 0x79ce4ac4bc1d5e0cull},
        PinnedFile{"--vars 12 --values 12 --atmost 5 12 12 --atleast 4 11 3", 1, 1288,
                   0xcd736fa3402eb4adull},
        PinnedFile{"--vars 1 --values 1 --atmost 1 1 1", 1, 40, 0x488da57b90391b05ull},
        PinnedFile{"--vars 9 --values 4 --binary 60 30 --illegal 20 2 --atmost 4 3 2 "
                   "--atleast 3 2 1",
                   2024, 5436, 0x75c9b2d4d197b631ull},
        PinnedFile{"--vars 16 --values 6 --binary 35 45 --illegal 3 4 --atmost 30 6 2 "
                   "--atleast 25 5 3",
                   1, 337025, 0x54caf75f2ae726fdull}));

// Two generations stepped in turn, as two windows (or threads) would run them: each keeps its
// own random sources and writes the file it writes alone.
TEST(SideBySide, GenerationsSteppedInTurnWriteWhatEachWritesAlone) {
    ScratchDir dir;
    GeneratorParameters first =
        parameters("--vars 11 --values 5 --binary 50 40 --illegal 10 2 --atmost 6 4 2");
    GeneratorParameters second =
        parameters("--vars 13 --values 4 --binary 30 60 --illegal 5 3 --atleast 5 3 1");
    first.filename = dir / "first-alone.csp";
    second.filename = dir / "second-alone.csp";
    // Each job is a temporary that has run and been destroyed by the end of its statement, so the
    // reference files are finished before the interleaved jobs exist.
    ASSERT_TRUE(GenerationJob(first, seeded(11)).run());
    ASSERT_TRUE(GenerationJob(second, seeded(12)).run());

    // Only the file names change. Parameters and seeds stay as they were, so any difference in the
    // bytes must come from stepping in turn.
    first.filename = dir / "first.csp";
    second.filename = dir / "second.csp";
    GenerationJob a(first, seeded(11)), b(second, seeded(12));
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    bool a_running = true, b_running = true;
    while (a_running || b_running) {
        // The unequal slices, 97 and 61, keep the switches from falling at the same point of both
        // jobs. A job that has returned false is not stepped again while the other goes on.
        if (a_running) a_running = a.step(97);
        if (b_running) b_running = b.step(61);
    }
    // A false from step ends the loop whatever the reason, so the state has to confirm that both
    // files were completed.
    ASSERT_EQ(a.state(), JobState::Done) << a.message();
    ASSERT_EQ(b.state(), JobState::Done) << b.message();
    EXPECT_EQ(read_file(dir / "first.csp"), read_file(dir / "first-alone.csp"));
    EXPECT_EQ(read_file(dir / "second.csp"), read_file(dir / "second-alone.csp"));
}

} // namespace

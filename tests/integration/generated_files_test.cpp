// Every file the generator writes loads in the solver's reader, with one constraint node for
// every forbidden matrix entry and every cardinality or illegal record, and can be run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/vorix.h"
#include "generator/generation_job.h"

namespace {

// Generates a file for each of several parameter sets, loads it into a VORIX network and compares
// the node count with one worked out from the job's own record counts. The small builder functions
// supply the parameter sets, and binary_nodes turns written pairs into expected nodes. The job
// must reach Done before the network reads the file, and the network must be loaded and seeded
// before it is initiated and iterated.
struct GeneratedCase {
    const char* name;
    GeneratorParameters parameters;
};

GeneratorParameters make(int vars, int vals) {
    GeneratorParameters p;
    p.variables = vars;
    p.values = vals;
    return p;
}

GeneratorParameters binary(int vars, int vals, int density, int tightness) {
    GeneratorParameters p = make(vars, vals);
    p.include_binary = true;
    p.binary_density = density;
    p.binary_tightness = tightness;
    return p;
}

// All four kinds in one file, so the sum in the test has no zero term.
GeneratorParameters mixture() {
    GeneratorParameters p = binary(8, 4, 30, 25);
    p.include_illegal = true;
    p.illegal_density = 5;
    p.illegal_tightness = 2;
    p.include_atmost = true;
    p.atmost_count = 3;
    p.atmost_arity = 4;
    p.atmost_tightness = 2;
    p.include_atleast = true;
    p.atleast_count = 2;
    p.atleast_arity = 3;
    p.atleast_tightness = 1;
    return p;
}

// Arities at their upper limits: at-most may equal the 12 variables and 12 values, while at-least
// must stay below both, hence 11.
GeneratorParameters cardinality_only() {
    GeneratorParameters p = make(12, 12);
    p.include_atmost = true;
    p.atmost_count = 5;
    p.atmost_arity = 12;
    p.atmost_tightness = 12;
    p.include_atleast = true;
    p.atleast_count = 4;
    p.atleast_arity = 11;
    p.atleast_tightness = 3;
    return p;
}

GeneratorParameters illegal_only() {
    GeneratorParameters p = make(6, 3);
    p.include_illegal = true;
    p.illegal_density = 100;
    p.illegal_tightness = 1;
    return p;
}

// Binary nodes the reader builds from a generated file: the zero entries of every matrix.
unsigned long binary_nodes(const GeneratorParameters& p, unsigned long pairs_written) {
    long cells = static_cast<long>(p.values) * p.values;
    float compatible = static_cast<float>(p.binary_compatible_fraction());
    // Adding 0.5 and truncating rounds to the nearest whole number. With 4 values and a fraction
    // of 0.75, 16 cells give 12.5, cut to 12 ones, so each pair adds 4 nodes. Rounding a half
    // differently would shift the total by one for every pair.
    long ones = static_cast<long>(static_cast<float>(cells) * compatible + 0.5f);
    return pairs_written * static_cast<unsigned long>(cells - ones);
}

class GeneratedFile : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedFile, LoadsWithOneNodePerForbiddenEntryAndRecord) {
    GeneratorParameters p = GetParam().parameters;
    // The case name and process id keep cases and test processes running at once from sharing a
    // file.
    p.filename = ::testing::TempDir() + "generated_" + GetParam().name + "_" +
                 std::to_string(getpid()) + ".csp";
    GenerationOptions options;
    options.seeded = true;
    options.seed = 7;
    GenerationJob job(p, options);
    // Started separately, so that a refusal stops the test with its message before any generating.
    ASSERT_TRUE(job.start()) << job.message();
    job.run();
    ASSERT_EQ(job.state(), JobState::Done) << job.message();

    const RecordCounts& records = job.records();
    // A binary record stands for a whole matrix and is expanded into its zero entries; each record
    // of the other kinds is one node.
    unsigned long expected =
        binary_nodes(p, records.binary) + records.illegal + records.atmost + records.atleast;

    VORIX network;
    ASSERT_EQ(network.read_file(p.filename.c_str()), 1) << network.load_error;
    EXPECT_EQ(network.num_variables, static_cast<unsigned>(p.variables));
    EXPECT_EQ(network.num_constraints, expected);

    network.random.seed(1);
    network.initiate();
    // Stops at the first nonzero result or after 50 rounds. Which of the two happens is not
    // checked, as a set such as binary_all_forbidden leaves no compatible values to find.
    for (int i = 0; i < 50 && !network.iteration(); ++i) {
    }
    EXPECT_EQ(network.memory_exceeded, 0);
    std::remove(p.filename.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GeneratedFile,
    ::testing::Values(GeneratedCase{"binary", binary(20, 5, 40, 30)},
                      GeneratedCase{"binary_all_forbidden", binary(6, 3, 100, 100)},
                      GeneratedCase{"illegal", illegal_only()},
                      GeneratedCase{"cardinality", cardinality_only()},
                      GeneratedCase{"mixture", mixture()}),
    [](const ::testing::TestParamInfo<GeneratedCase>& info) { return info.param.name; });

} // namespace

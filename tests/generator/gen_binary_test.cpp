// Binary records: the pair walk and the compatibility matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "capture.h"
#include "generator/gen_binary.h"

namespace {

// Runs the binary record writers into a string and checks what they wrote. One helper parses the
// text back into pairs with their matrices, another counts the ones straight from the matrix
// lines. The parameterized tests verify that the number of ones and the number of pairs are exact
// for several seeds, although their positions are random. The single tests cover small fixed
// cases, the use of random draws, repeatability and the state left after a run.
struct BinaryRecord {
    int first, second;
    std::vector<std::vector<int>> matrix;
};

// Reads whitespace-separated numbers until no further pair can be read. The text does not state
// the matrix size, so values must equal the count given to the writer; otherwise matrix entries
// would be taken for the next pair.
std::vector<BinaryRecord> parse_binary(const std::string& text, int values) {
    std::istringstream in(text);
    std::vector<BinaryRecord> records;
    BinaryRecord record;
    while (in >> record.first >> record.second) {
        // The same record object is reused, so its matrix is reset to values x values zeros before
        // it is filled.
        record.matrix.assign(static_cast<std::size_t>(values),
                             std::vector<int>(static_cast<std::size_t>(values)));
        for (auto& row : record.matrix)
            for (int& entry : row)
                in >> entry;
        records.push_back(record);
    }
    return records;
}

// Entries " 1" of the matrix lines (those that start with a blank).
int count_ones(const std::string& text) {
    // A line such as " 1 0 1" is read at positions 1, 3 and 5 and adds 2. Pair lines do not start
    // with a blank, so a 1 among the variable numbers is not counted.
    std::istringstream lines(text);
    std::string line;
    int ones = 0;
    while (std::getline(lines, line))
        for (std::size_t i = 0; line.size() > 0 && line[0] == ' ' && i + 1 < line.size(); i += 2)
            ones += line[i + 1] == '1';
    return ones;
}

struct MatrixCase {
    int rows, columns;
    float compatible;
    int ones; // left x t + 0.5, fraction cut off
};

void PrintTo(const MatrixCase& c, std::ostream* os) {
    *os << c.rows << "x" << c.columns << " t=" << c.compatible;
}

class MatrixOnes : public testing::TestWithParam<MatrixCase> {};

// The count has to be met exactly for different seeds: the draws may move the ones about but not
// change how many there are.
TEST_P(MatrixOnes, HoldsExactlyTheComputedNumberOfOnes) {
    const MatrixCase c = GetParam();
    for (long seed : {1L, 2L, 3L, 99L}) {
        std::string text = capture(seed, [&](GeneratorState& g) {
            // The matrix writer is called here without gen_binary around it, so the test seeds
            // rand itself.
            g.rand.seed(static_cast<unsigned>(seed));
            gen_matrix(g, c.compatible, c.rows, c.columns);
        });
        EXPECT_EQ(count_ones(text), c.ones) << "seed " << seed;
        // Rows of blank-and-digit entries, one line each.
        std::istringstream lines(text);
        std::string line;
        int rows = 0;
        while (std::getline(lines, line)) {
            ++rows;
            // An entry takes two characters, so 5 columns make a line of 10. The assertion stops
            // the test before the loop below could index past an odd-length line.
            ASSERT_EQ(line.size(), 2u * static_cast<unsigned>(c.columns)) << line;
            for (std::size_t i = 0; i < line.size(); i += 2) {
                EXPECT_EQ(line[i], ' ');
                EXPECT_TRUE(line[i + 1] == '0' || line[i + 1] == '1');
            }
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// Worked counts: 5 x 5 at 0.75 gives 18.75 + 0.5 = 19.25, so 19; 1 x 1 at 0.49 gives 0.99, so 0; 7
// x 3 at 0.1 gives 2.6, so 2.
INSTANTIATE_TEST_SUITE_P(Matrices, MatrixOnes,
                         testing::Values(MatrixCase{5, 5, 0.75f, 19}, MatrixCase{2, 2, 0.5f, 2},
                                         MatrixCase{3, 4, 0.5f, 6}, MatrixCase{4, 4, 1.0f, 16},
                                         MatrixCase{4, 4, 0.0f, 0}, MatrixCase{1, 1, 0.49f, 0},
                                         MatrixCase{10, 10, 0.338f, 34},
                                         MatrixCase{7, 3, 0.1f, 2}));

struct WalkCase {
    int variables;
    float density;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.variables << " variables, density " << c.density;
}

class PairWalk : public testing::TestWithParam<WalkCase> {};

// Checks that the walk over the pairs ends on the rounded share of them, whatever the draws. With
// 10 variables there are 45 pairs; at density 0.33 that is 14.85 + 0.5 = 15.35, so 15 records.
TEST_P(PairWalk, EndsWithExactlyTheWantedPairs) {
    const WalkCase c = GetParam();
    const int pairs = (c.variables - 1) * c.variables / 2;
    const int wanted = static_cast<int>(std::floor(static_cast<float>(pairs) * c.density + 0.5));
    for (long seed : {1L, 5L, 17L, 123456L}) {
        auto records = parse_binary(
            capture(seed,
                    [&](GeneratorState& g) { gen_binary(g, c.variables, 3, c.density, 0.5f); }),
            3);
        EXPECT_EQ(static_cast<int>(records.size()), wanted) << "seed " << seed;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The smaller variable comes first in a pair, which also rules out a variable paired
            // with itself.
            EXPECT_LT(records[i].first, records[i].second);
            EXPECT_LT(records[i].second, c.variables);
            if (i > 0) { // lexicographic order, no pair twice
                EXPECT_TRUE(std::make_pair(records[i - 1].first, records[i - 1].second) <
                            std::make_pair(records[i].first, records[i].second));
            }
        }
    }
}

// Two variables have a single pair, so 0.4 and 0.6 lie on either side of the rounding: 0.9 is cut
// to 0 records, 1.1 to 1.
INSTANTIATE_TEST_SUITE_P(Densities, PairWalk,
                         testing::Values(WalkCase{2, 0.4f}, WalkCase{2, 0.6f}, WalkCase{5, 0.1f},
                                         WalkCase{5, 0.5f}, WalkCase{10, 0.33f}, WalkCase{10, 0.9f},
                                         WalkCase{30, 0.05f}, WalkCase{30, 0.5f},
                                         WalkCase{30, 1.0f}));

TEST(Binary, TwoVariablesAtFortyPerCentWriteNothing) {
    EXPECT_EQ(capture(1, [](GeneratorState& g) { gen_binary(g, 2, 4, 0.4f, 0.5f); }), "");
}

// Density 1 takes all three pairs, and each 2 x 2 matrix gets 4 x 0.5 + 0.5 = 2.5, cut to 2 ones.
TEST(Binary, ThreeVariablesOfTwoValuesDensityOneHalfCompatible) {
    std::string text = capture(8, [](GeneratorState& g) { gen_binary(g, 3, 2, 1.0f, 0.5f); });
    auto records = parse_binary(text, 2);
    ASSERT_EQ(records.size(), 3u);
    const int expected_pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].first, expected_pairs[i][0]);
        EXPECT_EQ(records[i].second, expected_pairs[i][1]);
        int ones = 0;
        for (const auto& row : records[i].matrix)
            for (int entry : row)
                ones += entry;
        EXPECT_EQ(ones, 2);
    }
}

TEST(Binary, DensityOneTakesEveryPairWithoutADraw) {
    // All-compatible matrices draw nothing either, so rand stays where its seed put it.
    int next = 0;
    std::string text = capture(31, [&](GeneratorState& g) {
        gen_binary(g, 6, 2, 1.0f, 1.0f);
        next = g.rand.next();
    });
    EXPECT_EQ(parse_binary(text, 2).size(), 15u);
    // The C library's generator, started from the same seed, must give as its first number what
    // the state gave after the run. A single draw inside gen_binary would shift the two apart.
    std::srand(31);
    EXPECT_EQ(next, std::rand());
}

// Five variables have 10 pairs, and 0.6 of them is 6 records. Their matrices are still written,
// filled with zeros.
TEST(Binary, FullTightnessForbidsEveryValuePair) {
    // A window tightness of 100 % passes t = 0.
    std::string text = capture(4, [](GeneratorState& g) { gen_binary(g, 5, 3, 0.6f, 0.0f); });
    auto records = parse_binary(text, 3);
    EXPECT_EQ(records.size(), 6u);
    EXPECT_EQ(count_ones(text), 0);
}

// The state's clock is the seed here, so equal seeds must repeat the text and neighbouring ones
// must change it.
TEST(Binary, SeededRunsAreIdenticalAndSeedsDiffer) {
    auto run = [](long seed) {
        return capture(seed, [](GeneratorState& g) { gen_binary(g, 12, 4, 0.5f, 0.6f); });
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

// The expectations sit inside the lambda because the state exists only while capture runs. The
// table pointer must be null again afterwards, while the sizes stay readable.
TEST(Binary, DomainTableIsReleased) {
    capture(1, [](GeneratorState& g) {
        EXPECT_TRUE(gen_binary(g, 4, 2, 0.5f, 0.5f));
        EXPECT_EQ(g.ds, nullptr);
        EXPECT_EQ(g.par.nvar, 4);
        EXPECT_EQ(g.par.nval, 2);
    });
}

} // namespace

// Header, end record, cardinality and illegal records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

#include "capture.h"
#include "generator/gen_general.h"

namespace {

// Checks the text of the header, the end record, and the illegal and cardinality records. Small
// parsers turn the records back into numbers, so that tests can look at counts, order and ranges
// without fixing the random values. Where the draws themselves matter, a test replays them with
// srand48 and drand48 from the same seed and compares the results. That makes the number and order
// of draws part of what is checked, not just the look of the output.
struct IllegalRecord {
    int size;
    std::vector<int> variables;
    std::vector<int> values;
};

// A record is the code, its size, then that many variable and value pairs, so size 3 means six
// more numbers. The size is what finds the start of the next record; a wrong one would show up as
// a wrong code.
std::vector<IllegalRecord> parse_illegal(const std::string& text) {
    std::istringstream in(text);
    std::vector<IllegalRecord> records;
    int code;
    while (in >> code) {
        EXPECT_EQ(code, 9050);
        IllegalRecord record;
        in >> record.size;
        for (int i = 0; i < record.size; ++i) {
            int variable, value;
            in >> variable >> value;
            record.variables.push_back(variable);
            record.values.push_back(value);
        }
        records.push_back(record);
    }
    return records;
}

TEST(Header, TwoVariablesOfThreeValuesByteForByte) {
    std::string text = capture(1, [](GeneratorState& g) { write_header(g, 2, 3); });
    // After the counts comes one line per variable with the domain size and the values 0 to 2, and
    // further down one row of three zeros per variable. The blank before the line end belongs to
    // the format compared here.
    EXPECT_EQ(text, "2 3\n"
                    "\n"
                    "3 0 1 2 \n"
                    "3 0 1 2 \n"
                    "\n"
                    "0\n"
                    "0\n"
                    "\n"
                    "0 0 0 \n"
                    "0 0 0 \n"
                    "\n");
}

// The first draw after the header must be the first one of seed 77, so writing the header leaves
// the sequence at its start.
TEST(Header, ReseedsTheRandomNumbers) {
    double after_header = 0;
    capture(77, [&](GeneratorState& g) {
        write_header(g, 1, 1);
        after_header = g.rand48.next();
    });
    srand48(77);
    EXPECT_EQ(after_header, drand48());
}

TEST(Footer, IsTheEndRecord) {
    EXPECT_EQ(capture(1, [](GeneratorState& g) { write_footer(g); }), "9999\n");
}

TEST(RandomInt, CoversZeroToNMinusOneAndRepeatsWithTheSeed) {
    std::vector<int> first, second;
    std::ostringstream unused;
    // The functions need a state, and a state needs a stream, but nothing is written to it in this
    // test.
    GeneratorState state(unused);
    init_random_int(state, 12345);
    for (int i = 0; i < 2000; ++i)
        first.push_back(random_int(state, 7));
    // Seeding again after 2000 draws must return to the start of the sequence, not continue it.
    init_random_int(state, 12345);
    for (int i = 0; i < 2000; ++i)
        second.push_back(random_int(state, 7));
    EXPECT_EQ(first, second);
    // With 2000 draws over 7 numbers both ends are reached, so the minimum and maximum show the
    // range is neither shifted nor cut short.
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 0);
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), 6);
}

// Four variables have 4 combinations of three and 1 of four. Density 1 takes all 5, and tightness
// 2 writes two records for each.
TEST(Illegal, FourVariablesDensityOneTightnessTwoGivesTenRecords) {
    auto records =
        parse_illegal(capture(3, [](GeneratorState& g) { gen_illegal(g, 4, 3, 1.0, 2); }));
    ASSERT_EQ(records.size(), 10u);
    // Eight records of three labels come first, two per combination in lexicographic order,
    // then the two of four labels.
    const std::vector<std::vector<int>> combinations = {
        {0, 1, 2}, {0, 1, 2}, {0, 1, 3}, {0, 1, 3},    {0, 2, 3},
        {0, 2, 3}, {1, 2, 3}, {1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].variables, combinations[i]) << "record " << i;
        EXPECT_EQ(records[i].size, static_cast<int>(combinations[i].size()));
        // The values are random, so just their range is checked: 0 to 2 for three values.
        for (int value : records[i].values) {
            EXPECT_GE(value, 0);
            EXPECT_LT(value, 3);
        }
    }
}

// The smallest combination has three variables, so with two or none there is nothing to visit,
// even at density 1.
TEST(Illegal, FewerThanThreeVariablesWriteNothing) {
    EXPECT_EQ(capture(3, [](GeneratorState& g) { gen_illegal(g, 2, 5, 1.0, 4); }), "");
    EXPECT_EQ(capture(3, [](GeneratorState& g) { gen_illegal(g, 0, 5, 1.0, 4); }), "");
}

// The draw that decides about a combination is made even if the combination is then left out.
// Changing that would alter the files that follow from a given seed.
TEST(Illegal, DensityZeroWritesNothingButDrawsOncePerCombination) {
    double next = 0;
    std::string text = capture(9, [&](GeneratorState& g) {
        gen_illegal(g, 6, 2, 0.0, 3);
        next = g.rand48.next();
    });
    EXPECT_EQ(text, "");
    srand48(9);
    // For 6 variables that is 20 + 15 + 6 + 1 = 42 combinations of three to six. The next draw on
    // both sides must then be the 43rd.
    for (int i = 0; i < 42; ++i) // 2^6 - 1 - 6 - 15 combinations
        drand48();
    EXPECT_EQ(next, drand48());
}

TEST(Illegal, SizesAscendAndEveryCombinationIsVisitedOnce) {
    auto records =
        parse_illegal(capture(5, [](GeneratorState& g) { gen_illegal(g, 7, 2, 1.0, 1); }));
    ASSERT_EQ(records.size(), 99u); // 2^7 - 1 - 7 - 21
    std::set<std::vector<int>> seen;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& vars = records[i].variables;
        EXPECT_TRUE(std::is_sorted(vars.begin(), vars.end()));
        // Inserting reports false for a combination already in the set, so a repeated visit fails
        // here.
        EXPECT_TRUE(seen.insert(vars).second);
        if (i > 0) {
            const auto& before = records[i - 1].variables;
            // A larger size comes later; within one size the vectors compare lexicographically, so
            // {0, 1, 6} precedes {0, 2, 3}.
            EXPECT_TRUE(before.size() < vars.size() ||
                        (before.size() == vars.size() && before < vars));
        }
    }
}

TEST(Combinations, IterativeWalkVisitsWhatCombinVisitsInTheSameOrder) {
    // With density 1 and one record, the records list the combinations as they are visited.
    std::string recursive = capture(11, [](GeneratorState& g) { gen_illegal(g, 9, 4, 1.0, 1); });
    std::string iterative = capture(11, [](GeneratorState& g) {
        // Drives the walk step by step: begin_illegal sets up the state once, then
        // first_combination is needed for each size K before write_illegal and next_combination.
        // The first combination is written before advancing, and a false result ends the size.
        begin_illegal(g, 9, 4, 1.0, 1);
        for (g.K = 3; g.K <= g.NVar; ++g.K) {
            first_combination(g);
            do
                write_illegal(g);
            while (next_combination(g));
        }
    });
    // The whole texts are compared, so the random values must agree too, and with them the order
    // of the draws.
    EXPECT_EQ(recursive, iterative);
}

struct AtRecord {
    int code, variable_count, value_count, tightness;
    std::vector<int> variables, values;
};

// The two counts in the first line tell how many variables and values follow. Reading stops when
// no complete set of four leading numbers is left.
std::vector<AtRecord> parse_at(const std::string& text) {
    std::istringstream in(text);
    std::vector<AtRecord> records;
    AtRecord record;
    while (in >> record.code >> record.variable_count >> record.value_count >> record.tightness) {
        record.variables.assign(static_cast<std::size_t>(record.variable_count), 0);
        record.values.assign(static_cast<std::size_t>(record.value_count), 0);
        for (int& v : record.variables)
            in >> v;
        for (int& v : record.values)
            in >> v;
        records.push_back(record);
    }
    return records;
}

// With one variable and one value the only choice is 0, so the bytes are fixed whatever is drawn.
// The last argument, 2, is the number of records.
TEST(Cardinality, RecordLayout) {
    std::string text = capture(2, [](GeneratorState& g) { gen_at(g, 9010, 1, 1, 1, 1, 2); });
    EXPECT_EQ(text, "9010 1 1 1\n0 \n0 \n9010 1 1 1\n0 \n0 \n");
}

TEST(Cardinality, ArityEqualToVariablesNamesEveryVariableInRandomOrder) {
    auto records = parse_at(capture(4, [](GeneratorState& g) {
        init_random_int(g, 4);
        gen_at(g, 9020, 8, 12, 8, 3, 50);
    }));
    ASSERT_EQ(records.size(), 50u);
    bool some_unsorted = false;
    for (const auto& record : records) {
        EXPECT_EQ(record.code, 9020);
        EXPECT_EQ(record.variable_count, 8);
        EXPECT_EQ(record.value_count, 8);
        EXPECT_EQ(record.tightness, 3);
        // The sorted copy must be 0 to 7, which proves that no variable is missing or named twice.
        std::vector<int> sorted = record.variables;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        // A single record could come out sorted by chance; it is enough that one of the 50 does
        // not.
        some_unsorted |= sorted != record.variables;
        std::set<int> values(record.values.begin(), record.values.end());
        // Eight different values out of 12: a repeated one would make the set smaller.
        EXPECT_EQ(values.size(), 8u);
        EXPECT_LT(*values.rbegin(), 12);
    }
    EXPECT_TRUE(some_unsorted);
}

TEST(Cardinality, ChoicesFollowTheDrawsOverTheItemsStillFree) {
    // The t-th choice takes the c-th free item, c = random_int(n - t) + 1.
    std::string text = capture(21, [](GeneratorState& g) {
        init_random_int(g, 21);
        gen_at(g, 9010, 6, 4, 3, 1, 1);
    });
    srand48(21);
    std::vector<int> expected;
    // Variables are drawn before values from one sequence, so the replay has to go through 6 and
    // then 4 in this order.
    for (int n : {6, 4}) {
        std::vector<bool> taken(static_cast<std::size_t>(n), false);
        for (int t = 0; t < 3; ++t) {
            int c = static_cast<int>(drand48() * (n - t)) + 1;
            int item = -1;
            // Counts down over free items only. If item 2 is taken and c is 3, the walk passes 0
            // and 1, skips 2 and stops at 3.
            while (c > 0)
                if (!taken[static_cast<std::size_t>(++item)]) --c;
            taken[static_cast<std::size_t>(item)] = true;
            expected.push_back(item);
        }
    }
    auto records = parse_at(text);
    ASSERT_EQ(records.size(), 1u);
    std::vector<int> got = records[0].variables;
    got.insert(got.end(), records[0].values.begin(), records[0].values.end());
    EXPECT_EQ(got, expected);
}

// The choices step over the items taken so far instead of scanning every item: the same
// items as the scan over the free ones (drawn from where drand48 stands), for many items.
std::vector<int> choices_by_scan(int n, int k) {
    // Draws from the global drand48 sequence, so the caller seeds it first and consecutive calls
    // continue it. k must not exceed n, because once all the items are taken the scan has nothing
    // to stop at.
    std::vector<int> chosen;
    std::vector<bool> taken(static_cast<std::size_t>(n), false);
    for (int t = 0; t < k; ++t) {
        int c = static_cast<int>(std::floor(drand48() * (n - t))) + 1;
        int item = -1;
        while (c > 0)
            if (!taken[static_cast<std::size_t>(++item)]) --c;
        taken[static_cast<std::size_t>(item)] = true;
        chosen.push_back(item);
    }
    return chosen;
}

TEST(Cardinality, ChoicesAreTheScansChoicesForManyItems) {
    for (int seed : {1, 7, 1234}) {
        auto records = parse_at(capture(seed, [&](GeneratorState& g) {
            init_random_int(g, seed);
            gen_at(g, 9010, 199, 1000, 199, 1, 1);
        }));
        ASSERT_EQ(records.size(), 1u);
        srand48(seed);
        // This comparison has to come before the one for the values, as both take their draws from
        // the same sequence. Choosing 199 of 199 also covers the case where the last draw has one
        // free item left.
        EXPECT_EQ(records[0].variables, choices_by_scan(199, 199)) << "seed " << seed;
        EXPECT_EQ(records[0].values, choices_by_scan(1000, 199)) << "seed " << seed;
    }
}

TEST(Cardinality, ChoicesAmongTwoToThe31ValuesTakeNoTimeOrMemory) {
    // The scan over 2^31 flags would take minutes and 2 GB per record.
    std::string text =
        capture(3, [](GeneratorState& g) { gen_at(g, 9020, 199, 2147483647, 198, 1, 20); });
    auto records = parse_at(text);
    ASSERT_EQ(records.size(), 20u);
    for (const auto& record : records) {
        // 198 different values show that stepping over taken items works at the top of the int
        // range, and the smallest being at least 0 that no number wrapped round to a negative one.
        std::set<int> values(record.values.begin(), record.values.end());
        EXPECT_EQ(values.size(), 198u);
        EXPECT_GE(*values.begin(), 0);
    }
}

} // namespace

/*
 * Checks a variable's random start label, its choice of the best label, its counts and text forms,
 * and the random generator behind the draws. A variable gets its labels from a record read first;
 * init_state then takes one draw and clears inputs and firings before activate is called. Tests
 * that predict draws replay the same seed through srand48 and lrand48, so both sides must take
 * their draws in the same order. The C library's state is global, so these tests seed it anew
 * before drawing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/variable.h"

namespace {

// Writes d and then d numbers, for example "3 0 1 2", and lets the variable's own reader size it.
// A failed ASSERT_TRUE leaves only this helper, so the calling test would run on.
void read_record(Variable& v, unsigned d) {
    std::ostringstream text;
    text << d;
    for (unsigned a = 0; a < d; ++a)
        text << ' ' << a;
    std::istringstream in(text.str());
    ASSERT_TRUE(in >> v);
}

// The network's own generator repeats the C library's srand48/lrand48 sequence exactly.
TEST(Rand48, SameSequenceAsTheCLibrary) {
    // srand48 keeps only the low 32 bits of its seed, so with a 64-bit long -1 and 4294967295 give
    // one sequence, and 4294967296 + 7 the same as 7.
    for (long seed : {0L, 1L, 42L, -1L, 4294967295L, 4294967296L + 7, -123456789L}) {
        Rand48 random;
        random.seed(seed);
        srand48(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(random.next(), lrand48()) << seed << " draw " << i;
    }
    Rand48 fresh;
    srand48(1);
    EXPECT_EQ(fresh.next(), lrand48()) << "a new generator is seeded with 1";
}

TEST(Variable, InitStateDrawsOneLabelAndClearsInputsAndFirings) {
    Variable v;
    read_record(v, 5);
    v.old_value = 3;
    srand48(42);
    const unsigned expected = static_cast<unsigned>(lrand48() % 5);
    // The draw after the label's own; comparing it at the end proves that init_state took exactly
    // one.
    const long next = lrand48();
    Rand48 random;
    random.seed(42);
    v.input[2] = -4;
    v.firings[1] = 7;
    v.init_state(random);
    EXPECT_EQ(v.value, expected);
    // The 3 set before the call must survive: init_state leaves old_value alone.
    EXPECT_EQ(v.old_value, 3u);
    EXPECT_EQ(random.next(), next);
    for (unsigned a = 0; a < 5; ++a) {
        EXPECT_EQ(v.input[a], 0);
        EXPECT_EQ(v.firings[a], 0u);
    }
}

// One activate call: the inputs, the label on before, the model's argument; the label
// after is either fixed or the drawn tie (ties listed in ascending order).
struct ActivateCase {
    const char* name;
    std::vector<int> inputs;
    unsigned value;
    int sideways;
    bool draws;                 // a random number is taken
    std::vector<unsigned> tied; // the labels the draw chooses among
    unsigned negative_bit;      // 1 when the best input is negative
};

void PrintTo(const ActivateCase& c, std::ostream* os) {
    *os << c.name;
}

class Activate : public ::testing::TestWithParam<ActivateCase> {};

TEST_P(Activate, ChoosesTheBestLabelWithSeededTieBreaks) {
    const ActivateCase& c = GetParam();
    for (long seed = 1; seed <= 20; ++seed) {
        Variable v;
        read_record(v, static_cast<unsigned>(c.inputs.size()));
        Rand48 random;
        random.seed(seed);
        v.init_state(random);
        v.value = c.value;
        for (unsigned a = 0; a < c.inputs.size(); ++a)
            v.input[a] = c.inputs[a];

        // Our own draw, from the same point of the sequence.
        unsigned expected = c.value;
        long after;
        {
            srand48(seed);
            // Discards the draw that init_state took above, so that both sequences stand at the
            // same place.
            lrand48();
            if (c.draws) expected = c.tied[lrand48() % static_cast<long>(c.tied.size())];
            // Compared below with the generator's next number, which exposes a draw too many or
            // too few even when the label is right.
            after = lrand48();
        }
        const unsigned result = v.activate(c.sideways, random);
        EXPECT_EQ(v.value, expected) << c.name << " seed " << seed;
        EXPECT_EQ(v.old_value, c.value);
        // Bit 0 tells a negative best input, bit 1 a changed label: {-3, -1, -1} from label 0
        // returns 1 + 2 = 3.
        EXPECT_EQ(result, c.negative_bit + (expected != c.value ? 2u : 0u));
        EXPECT_EQ(random.next(), after) << c.name << ": draws taken";
        EXPECT_EQ(v.firings[expected], 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Activate,
    ::testing::Values(
        ActivateCase{"one label keeps it", {-2}, 0, 0, false, {}, 1},
        ActivateCase{"one label sideways draws modulo 1", {0}, 0, 1, true, {0}, 0},
        ActivateCase{"all zero stable keeps", {0, 0, 0}, 1, 0, false, {}, 0},
        ActivateCase{"all equal negative stable keeps", {-2, -2, -2}, 2, 0, false, {}, 1},
        ActivateCase{
            "all equal sideways draws among all", {0, 0, 0, 0}, 1, 1, true, {0, 1, 2, 3}, 0},
        ActivateCase{"-3 -1 -1 from 0 draws 1 or 2", {-3, -1, -1}, 0, 0, true, {1, 2}, 1},
        ActivateCase{"signed: -1 loses to 0", {-1, 0}, 0, 0, true, {1}, 0},
        ActivateCase{
            "later greater input restarts ties", {-5, -5, -2, -2, -7}, 0, 0, true, {2, 3}, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Variable, FiringsSumEqualsActivateCalls) {
    Variable v;
    read_record(v, 3);
    Rand48 random;
    random.seed(3);
    v.init_state(random);
    for (unsigned call = 0; call < 50; ++call) {
        v.clear_input();
        v.update_input(static_cast<unsigned>(random.next() % 3), -1);
        v.activate(call % 2, random);
    }
    EXPECT_EQ(v.firings[0] + v.firings[1] + v.firings[2], 50u);
}

TEST(Variable, UpdateInputWrapsIn32Bits) {
    Variable v;
    read_record(v, 1);
    v.clear_input();
    // The smallest int, written as a difference because 2147483648 does not fit an int; adding -1
    // must come round to 2147483647.
    v.update_input(0, -2147483647 - 1);
    v.update_input(0, -1);
    EXPECT_EQ(v.input[0], 2147483647);
}

TEST(Variable, TextFormHasWidthThreeFields) {
    Variable v;
    read_record(v, 3);
    Rand48 random;
    v.init_state(random);
    v.value = 1;
    v.input[0] = -1;
    v.input[2] = -12;
    std::ostringstream out;
    out << v;
    EXPECT_EQ(out.str(), " Domain Size:  3 Value:  1 Input:  -1   0 -12 \n");
}

TEST(Variable, ReaderRefusesAHugeDomainUnallocated) {
    Variable v;
    std::istringstream in("70000 0 1 2");
    EXPECT_FALSE(in >> v);
    // The refused size stays readable, while both arrays remain null.
    EXPECT_EQ(v.domain_size, 70000u);
    EXPECT_EQ(v.input, nullptr);
    EXPECT_EQ(v.firings, nullptr);
}

TEST(Variable, ReaderConsumesTheIgnoredNumbers) {
    Variable v;
    std::istringstream in("3 9 -8 7 42");
    ASSERT_TRUE(in >> v);
    unsigned next;
    in >> next;
    EXPECT_EQ(next, 42u);
}

} // namespace

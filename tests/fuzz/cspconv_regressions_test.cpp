// Replays the cspconv fixtures (hostile inputs and what the fuzzer found) and the seeds of its
// corpus through the plain build, exactly as cspconv_fuzz runs them: nothing crashes, and what
// converts holds (cspconv_exercise.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_files.h"
#include "cspconv_exercise.h"

namespace {

using fixture_files::files_in;
using fixture_files::FUZZ_DIR;
using fixture_files::read_whole;

std::vector<std::string> inputs() {
    std::vector<std::string> all = files_in(FUZZ_DIR + "/fixtures/cspconv");
    for (const std::string& p : files_in(FUZZ_DIR + "/corpus/cspconv"))
        all.push_back(p);
    return all;
}

using fixture_files::short_name;

class CspconvInput : public testing::TestWithParam<std::string> {};

TEST_P(CspconvInput, IsConvertedSoundlyOrRefused) {
    const cspconv_exercise::Outcome o = cspconv_exercise::run(read_whole(GetParam()));
    EXPECT_EQ(o.fault, "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CspconvInput, testing::ValuesIn(inputs()), short_name);

// What the hostile fixtures must come to: refused by the reader they are written for, or
// converted where the limits allow them.
TEST(CspconvFixtures, HostileOnesAreRefusedAndTheEdgesOfTheLimitsConvert) {
    const struct {
        const char* name;
        bool converts;
    } cases[] = {
        {"blocks_nested_40_deep.xml", false},
        {"blocks_nested_32_deep.xml", true},
        {"range_wider_than_64_bits.xml", false},
        {"range_ending_at_the_largest_value.xml", true},
        {"groups_of_groups_expand_to_1e8.xml", false},
        {"value_that_stands_for_a_star.xml", false},
        {"domain_of_70000_values.xml", false},
        {"count_above_the_largest_value.xml", false},
        {"count_below_the_smallest_value.xml", false},
        {"stars_over_ten_domains.xml", false},
        {"array_of_a_million_large_domains.xml", false},
        {"one_edge_65536_colours.col", false},
        {"one_edge_255_colours.col", true},
        {"variable_name_with_a_space.xml", false}, // found by cspconv_fuzz: the map splits it
    };
    for (const auto& c : cases) {
        const std::string bytes = read_whole(FUZZ_DIR + "/fixtures/cspconv/" + c.name);
        ASSERT_FALSE(bytes.empty()) << c.name;
        const cspconv_exercise::Outcome o = cspconv_exercise::run(bytes);
        const bool xml = std::string(c.name).find(".xml") != std::string::npos;
        EXPECT_EQ(xml ? o.xcsp3 : o.col, c.converts) << c.name;
        EXPECT_EQ(o.fault, "") << c.name;
    }
}

} // namespace

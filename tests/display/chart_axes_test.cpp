// SPDX-License-Identifier: MIT
// The numbers along the energy chart's axes, worked out by hand for a font of 7 pixels a digit
// and an ascent of 10, and checked against the chart's own scale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/chart_axes.h"

namespace {

const TextWidth seven_a_character = [](const std::string& text) {
    return 7 * static_cast<int>(text.size());
};
constexpr int ascent = 10;

std::vector<std::string> texts(const std::vector<AxisNumber>& numbers) {
    std::vector<std::string> shown;
    for (const AxisNumber& number : numbers)
        shown.push_back(number.text);
    return shown;
}

struct EnergyCase {
    int height, top_energy;
    std::vector<std::string> expected;
    long long unit; // what a number's text stands for, times the number
};

const EnergyCase energy_cases[] = {
    // 220 pixels for 45: a step of 5 is the first whose rows are 14 pixels apart.
    {300, 45, {"0", "5", "10", "15", "20", "25", "30", "35", "40", "45"}, 1},
    {300, 1000, {"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"}, 1},
    {300,
     137,
     {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110", "120", "130"},
     1},
    // "150000" is wider than the margin: thousands.
    {300,
     150000,
     {"0", "10k", "20k", "30k", "40k", "50k", "60k", "70k", "80k", "90k", "100k", "110k", "120k",
      "130k", "140k", "150k"},
     1000},
    {600,
     40000000,
     {"0",   "2M",  "4M",  "6M",  "8M",  "10M", "12M", "14M", "16M", "18M", "20M",
      "22M", "24M", "26M", "28M", "30M", "32M", "34M", "36M", "38M", "40M"},
     1000000},
    // A window 80 pixels high has a flat scale: only the baseline's 0.
    {80, 45, {"0"}, 1},
};

TEST(ChartAxes, EnergiesFollowTheScaleOfTheCurve) {
    for (const EnergyCase& c : energy_cases) {
        SCOPED_TRACE("height " + std::to_string(c.height) + ", top " +
                     std::to_string(c.top_energy));
        ChartAxesFrame frame;
        frame.width = 520;
        frame.height = c.height;
        frame.top_energy = c.top_energy;
        const std::vector<AxisNumber> numbers =
            energy_axis_numbers(frame, seven_a_character, ascent);
        EXPECT_EQ(texts(numbers), c.expected);
        const int baseline = c.height - 40;
        const double scale = double(c.height - 80) / c.top_energy;
        for (const AxisNumber& number : numbers) {
            const long long energy = std::stoll(number.text) * c.unit;
            // The tick lies where the curve draws a sample of that energy.
            EXPECT_EQ(number.tick_y0, int(baseline - energy * scale)) << number.text;
            EXPECT_EQ(number.tick_y1, number.tick_y0);
            // Left of the vertical axis, right-aligned, inside the window.
            EXPECT_EQ(number.tick_x1, 39);
            // (beside the arrow head at the top, 3 pixels further left: clear of its side)
            EXPECT_EQ(number.text_x + seven_a_character(number.text), number.tick_y0 < 46 ? 32 : 35)
                << number.text;
            EXPECT_GE(number.text_x, 0) << number.text;
        }
        // Rows never touch.
        for (std::size_t i = 1; i < numbers.size(); ++i)
            EXPECT_GE(numbers[i - 1].tick_y0 - numbers[i].tick_y0, ascent + 3);
    }
}

struct CycleCase {
    int width;
    unsigned long first_cycle;
    std::vector<std::string> expected;
};

const CycleCase cycle_cases[] = {
    // "Cycle" stands from x 260 to 295: the 60 (273 to 287) is left out.
    {520, 0, {"0", "10", "20", "30", "40", "50", "70", "80", "90"}},
    // Five digits need more room: every 20 cycles; 12360 would stand on the label.
    {520, 12300, {"12300", "12320", "12340", "12380"}},
    // A narrow window: the label from 150 to 185, the arrow head from 254 on.
    {300, 0, {"0", "10", "20", "40", "50"}},
    // After the ring wrapped at 100: its samples are cycles 100 to 199 (160 meets the label).
    {520, 100, {"100", "120", "140", "180"}},
};

TEST(ChartAxes, CyclesStandUnderTheirSamples) {
    for (const CycleCase& c : cycle_cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + ", first cycle " +
                     std::to_string(c.first_cycle));
        ChartAxesFrame frame;
        frame.width = c.width;
        frame.height = 300;
        frame.first_cycle = c.first_cycle;
        frame.axis_label = "Cycle";
        const std::vector<AxisNumber> numbers =
            cycle_axis_numbers(frame, seven_a_character, ascent);
        EXPECT_EQ(texts(numbers), c.expected);
        for (const AxisNumber& number : numbers) {
            const unsigned long cycle = std::stoul(number.text);
            // Sample k, the cycle first + k, is drawn at x 40 + 4k.
            EXPECT_EQ(number.tick_x0, 40 + 4 * int(cycle - c.first_cycle)) << number.text;
            EXPECT_EQ(number.text_x + seven_a_character(number.text) / 2, number.tick_x0);
            EXPECT_EQ(number.tick_y0, 261); // just under the axis at y 260
            EXPECT_EQ(number.text_y, 260 + 3 + 2 + ascent);
        }
    }
}

// With the numbers shown the axis title goes below them: none is left out for it, and the
// title's line (its ascent above the baseline) stays clear of the numbers' descent.
TEST(ChartAxes, TheTitleBelowTheNumbersCoversNone) {
    ChartAxesFrame frame;
    frame.width = 520;
    frame.height = 300;
    frame.axis_label = "Cycle";
    const ChartPoint title = chart_title_position(frame.width, frame.height, true);
    EXPECT_EQ(title.x, 260);
    frame.title_y = title.y;
    const std::vector<AxisNumber> numbers = cycle_axis_numbers(frame, seven_a_character, ascent);
    EXPECT_EQ(texts(numbers), (std::vector<std::string>{"0", "10", "20", "30", "40", "50", "60",
                                                        "70", "80", "90"}));
    for (const AxisNumber& number : numbers)
        EXPECT_GT(title.y - ascent, number.text_y + ascent / 3) << number.text;
    // Without the numbers the title keeps its place.
    EXPECT_EQ(chart_title_position(520, 300, false).y, 280);
}

// A long run drawn with a point every few cycles: each number stands where its cycle lies on
// the compressed axis, and the numbers stay apart.
TEST(ChartAxes, CyclesOfACompressedAxis) {
    ChartAxesFrame frame;
    frame.width = 520;
    frame.height = 300;
    frame.axis_label = "Cycle";
    frame.title_y = chart_title_position(520, 300, true).y;
    frame.cycles_per_point = 8; // 100 points: cycles 0 to 792
    const std::vector<AxisNumber> numbers = cycle_axis_numbers(frame, seven_a_character, ascent);
    ASSERT_GE(numbers.size(), 4u);
    EXPECT_EQ(numbers.front().text, "0");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const unsigned long cycle = std::stoul(numbers[i].text);
        EXPECT_EQ(numbers[i].tick_x0, 40 + int(4 * cycle / 8)) << numbers[i].text;
        EXPECT_LE(cycle, 792u);
        if (i > 0) {
            EXPECT_GT(numbers[i].text_x,
                      numbers[i - 1].text_x + seven_a_character(numbers[i - 1].text));
        }
    }
}

struct FirstCycleCase {
    bool loaded;
    unsigned long cycles;
    unsigned samples;
    unsigned long expected;
};

TEST(ChartAxes, TheFirstSampleIsTheCycleCountLessTheSamplesAfterIt) {
    const FirstCycleCase cases[] = {
        {false, 5, 3, 0},    // nothing loaded
        {true, 0, 1, 0},     // just loaded: the initial energy
        {true, 2, 3, 0},     // two cycles on
        {true, 99, 0, 100},  // the ring has just wrapped: the next cycle starts it
        {true, 150, 51, 100} // the second round of the ring
    };
    for (const FirstCycleCase& c : cases)
        EXPECT_EQ(first_cycle_shown(c.loaded, c.cycles, c.samples), c.expected)
            << c.cycles << " cycles, " << c.samples << " samples";
}

} // namespace

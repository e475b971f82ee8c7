// The network view's geometry, checked against worked examples without a display.
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "display/layout.h"

namespace {

struct GridCase {
    const char* name;
    int width;
    unsigned m;
    unsigned rows, columns;
    int left;
    double zoom_x, zoom_y;
    bool too_many;
};

class ConstraintGridLayout : public ::testing::TestWithParam<GridCase> {};

TEST_P(ConstraintGridLayout, FollowsTheRules) {
    const GridCase& c = GetParam();
    const ConstraintGrid g = layout_constraint_grid(c.width, c.m);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.left, c.left);
    EXPECT_DOUBLE_EQ(g.zoom_x, c.zoom_x);
    EXPECT_DOUBLE_EQ(g.zoom_y, c.zoom_y);
    EXPECT_EQ(g.too_many, c.too_many);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ConstraintGridLayout,
    ::testing::Values(
        // 2000 / 840 gives 2 rows, raised to 5; 20 columns fit unscaled and are centred.
        GridCase{"hundred_nodes", 840, 100, 5, 20, 220, 1.0, 1.0, false},
        // 10000 / 840 gives 11 rows, lowered to 10; 50 columns need 0.76.
        GridCase{"five_hundred_nodes", 840, 500, 10, 50, 40, 0.76, 0.5, false},
        // The partial third column is not allowed for.
        GridCase{"thirteen_nodes", 840, 13, 5, 2, 400, 1.0, 1.0, false},
        // No full column: +inf clamps to 1, nothing to draw and no message.
        GridCase{"no_nodes", 840, 0, 5, 0, 420, 1.0, 1.0, false},
        // Narrower than the margins: -inf, so the message.
        GridCase{"narrow_canvas", 60, 3, 5, 0, 40, -INFINITY, 1.0, true},
        // 380 full columns on 840 pixels: 760 / 7600 = 0.1 is still drawn ...
        GridCase{"just_fits", 840, 3800, 10, 380, 40, 0.1, 0.5, false},
        // ... 381 are too many.
        GridCase{"too_many", 840, 3810, 10, 381, 40, 760.0 / 7620.0, 0.5, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConstraintGridLayout, ScaleIsTheSmallerZoom) {
    EXPECT_DOUBLE_EQ(layout_constraint_grid(840, 100).scale, 1.0);
    EXPECT_DOUBLE_EQ(layout_constraint_grid(840, 500).scale, 0.5);
    EXPECT_DOUBLE_EQ(layout_constraint_grid(840, 3800).scale, 0.1);
}

TEST(ConstraintGridLayout, DegenerateCanvasesStayDefined) {
    // Canvases of width 0 or below give -inf and the message; width 80 gives 0 / 0, a NaN
    // zoom whose boxes still come out as whole numbers (checked under UBSan).
    for (int width : {0, -5})
        EXPECT_TRUE(layout_constraint_grid(width, 3).too_many);
    const ConstraintGrid g = layout_constraint_grid(80, 3);
    EXPECT_EQ(g.rows, 5u);
    EXPECT_FALSE(g.too_many);
    EXPECT_EQ(constraint_box(g, 2).left, 0);
    EXPECT_EQ(constraint_box(g, 2).side, 10);
    EXPECT_EQ(hits_constraint(g, 2, 40, 90), false);
}

TEST(ConstraintBoxes, GridFillsColumnByColumn) {
    const ConstraintGrid g = layout_constraint_grid(840, 100);
    const Box b7 = constraint_box(g, 7);
    EXPECT_EQ(b7.left, 240);
    EXPECT_EQ(b7.top, 90);
    EXPECT_EQ(b7.side, 10);
    const Box b12 = constraint_box(layout_constraint_grid(840, 13), 12);
    EXPECT_EQ(b12.left, 440); // third, partial column
    EXPECT_EQ(b12.top, 90);
    const ConstraintGrid half = layout_constraint_grid(840, 500);
    const Box b = constraint_box(half, 13); // column 1, row 3
    EXPECT_EQ(b.left, static_cast<int>(40 + 20 * 0.76));
    EXPECT_EQ(b.top, 80);
    EXPECT_EQ(b.side, 5);
}

TEST(ConstraintBoxes, ConnectionStartsAtTheBottomMiddle) {
    const Point p = connection_start(layout_constraint_grid(840, 100), 7);
    EXPECT_EQ(p.x, 245);
    EXPECT_EQ(p.y, 100);
}

struct HitCase {
    const char* name;
    unsigned m;
    unsigned k;
    int x, y;
    bool hit;
};

class ConstraintHits : public ::testing::TestWithParam<HitCase> {};

TEST_P(ConstraintHits, SquaredDistanceToTheCornerBelow125TimesScale) {
    const HitCase& c = GetParam();
    EXPECT_EQ(hits_constraint(layout_constraint_grid(840, c.m), c.k, c.x, c.y), c.hit);
}

INSTANTIATE_TEST_SUITE_P(Examples, ConstraintHits,
                         ::testing::Values(
                             // Node 0 of 100 has its box at (220, 50).
                             HitCase{"corner", 100, 0, 220, 50, true},                 // D = 0
                             HitCase{"eleven_right", 100, 0, 231, 50, true},           // D = 121
                             HitCase{"inside_circle_but_far", 100, 0, 228, 58, false}, // D = 128
                             HitCase{"left_above", 100, 0, 212, 43, true},             // D = 113
                             // z = 0.5: threshold 62.5; node 0 at (40, 50), node 1 at (40, 60).
                             HitCase{"half_scale_between_first", 500, 0, 40, 55, true},
                             HitCase{"half_scale_between_second", 500, 1, 40, 55, true},
                             HitCase{"half_scale_edge_in", 500, 0, 46, 55, true},    // D = 61
                             HitCase{"half_scale_edge_out", 500, 0, 47, 55, false}), // D = 74
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConstraintHits, ScaledColumnsStartBetweenPixels) {
    // At z = 0.5 the threshold is 62.5; column 1 of 500 nodes starts at 40 + 20 * 0.76 = 55.2.
    const ConstraintGrid g = layout_constraint_grid(840, 500);
    EXPECT_TRUE(hits_constraint(g, 10, 61, 50));  // dx 5.8: 33.64
    EXPECT_TRUE(hits_constraint(g, 10, 63, 50));  // dx 7.8: 60.84
    EXPECT_FALSE(hits_constraint(g, 10, 64, 50)); // dx 8.8: 77.44
}

struct LabelAreaCase {
    const char* name;
    int width, height;
    unsigned n, d0;
    int left;
    double zoom_x, zoom_y;
};

class LabelAreaLayout : public ::testing::TestWithParam<LabelAreaCase> {};

TEST_P(LabelAreaLayout, FollowsTheRules) {
    const LabelAreaCase& c = GetParam();
    const LabelArea a = layout_label_area(c.width, c.height, c.n, c.d0);
    EXPECT_EQ(a.left, c.left);
    EXPECT_DOUBLE_EQ(a.zoom_x, c.zoom_x);
    EXPECT_DOUBLE_EQ(a.zoom_y, c.zoom_y);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, LabelAreaLayout,
    ::testing::Values(LabelAreaCase{"eight_of_four", 840, 600, 8, 4, 260, 1.0, 1.0},
                      // One variable: the divisor is 0, +inf clamps to full scale.
                      LabelAreaCase{"one_variable", 840, 600, 1, 4, 400, 1.0, 1.0},
                      // 30 variables: 760 / 1160 across, starting at the margin.
                      LabelAreaCase{"thirty", 840, 600, 30, 4, 40, 760.0 / 1160.0, 1.0},
                      // Tall domain: 430 / (40 * 20 + 80).
                      LabelAreaCase{"tall_domain", 840, 600, 8, 20, 260, 1.0, 430.0 / 880.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LabelBoxes, EightVariablesOfDomainFour) {
    const LabelArea a = layout_label_area(840, 600, 8, 4);
    const Box b = label_box(a, 2, 3);
    EXPECT_EQ(b.left, 340);
    EXPECT_EQ(b.top, 330);
    EXPECT_EQ(b.side, 10);
    const Point end = connection_end(a, 2, 3);
    EXPECT_EQ(end.x, 345);
    EXPECT_EQ(end.y, 330);
    const Point value = value_number_position(a, 2, 3);
    EXPECT_EQ(value.x, 340);
    EXPECT_EQ(value.y, 327);
    const Point variable = variable_number_position(a, 2);
    EXPECT_EQ(variable.x, 340);
    EXPECT_EQ(variable.y, 185);
}

TEST(LabelBoxes, ClusterOutlineOfVariableTwo) {
    const ClusterOutline o = cluster_outline(layout_label_area(840, 600, 8, 4), 2, 4);
    EXPECT_EQ(o.left, 330);
    EXPECT_EQ(o.right, 360);
    EXPECT_EQ(o.top, 210);
    EXPECT_EQ(o.bottom, 340);
    EXPECT_EQ(o.upper_top, 190);
    EXPECT_EQ(o.lower_top, 320);
    EXPECT_EQ(o.arc_width, 30);
    EXPECT_EQ(o.arc_height, 40);
}

TEST(LabelHits, SameRuleWithTheHorizontalScale) {
    const LabelArea a = layout_label_area(840, 600, 8, 4); // label (2, 3) at (340, 330)
    EXPECT_TRUE(hits_label(a, 2, 3, 340, 330));
    EXPECT_TRUE(hits_label(a, 2, 3, 351, 330));
    EXPECT_FALSE(hits_label(a, 2, 3, 348, 338));
    EXPECT_FALSE(hits_label(a, 2, 2, 340, 330)); // 40 pixels up
}

TEST(Truncation, TowardZeroAndDefinedAtTheEdges) {
    EXPECT_EQ(trunc_px(399.99999999999983), 399);
    EXPECT_EQ(trunc_px(-2.7), -2);
    EXPECT_EQ(trunc_px(std::nan("")), 0);
    EXPECT_EQ(trunc_px(1e20), INT_MAX);
    EXPECT_EQ(trunc_px(-INFINITY), INT_MIN);
}

TEST(TooManyMessage, CentredByHalvingTheWidth) {
    EXPECT_EQ(too_many_position(840).x, 370);
    EXPECT_EQ(too_many_position(841).x, 370);
    EXPECT_EQ(too_many_position(840).y, 100);
}

} // namespace

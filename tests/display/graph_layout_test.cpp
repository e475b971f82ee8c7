// The constraint graph's geometry: dots on a circle and the side each number is set on.
#include <gtest/gtest.h>

#include <string>

#include "display/graph_layout.h"

namespace {

enum Side { UP_LEFT, UP_RIGHT, DOWN_RIGHT, DOWN_LEFT };

Point offset(Point dot, Side side) {
    switch (side) {
    case UP_LEFT:
        return {dot.x - 15, dot.y - 15};
    case UP_RIGHT:
        return {dot.x + 25, dot.y - 15};
    case DOWN_RIGHT:
        return {dot.x + 25, dot.y + 25};
    default:
        return {dot.x - 15, dot.y + 25};
    }
}

TEST(GraphCircle, FourVariablesOn500By500) {
    const GraphCircle c = graph_circle(500, 500, 4);
    EXPECT_DOUBLE_EQ(c.center_x, 250);
    EXPECT_DOUBLE_EQ(c.center_y, 250);
    EXPECT_DOUBLE_EQ(c.radius, 150);
    EXPECT_DOUBLE_EQ(c.step, 1.57079635);
    const Point expected[] = {{100, 250}, {250, 100}, {399, 250}, {249, 399}};
    const Side sides[] = {UP_LEFT, UP_RIGHT, DOWN_RIGHT, DOWN_LEFT};
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Point dot = graph_dot(c, i);
        EXPECT_EQ(dot.x, expected[i].x);
        EXPECT_EQ(dot.y, expected[i].y);
        const Point number = graph_number_position(c, i);
        const Point want = offset(dot, sides[i]);
        EXPECT_EQ(number.x, want.x);
        EXPECT_EQ(number.y, want.y);
    }
}

TEST(GraphCircle, OneVariableSitsAtNineOClock) {
    const GraphCircle c = graph_circle(500, 500, 1);
    const Point dot = graph_dot(c, 0);
    EXPECT_EQ(dot.x, 100);
    EXPECT_EQ(dot.y, 250);
    const Point number = graph_number_position(c, 0);
    EXPECT_EQ(number.x, 85);
    EXPECT_EQ(number.y, 235);
}

// The circle fits the smaller side: a wide window no longer pushes it past top and bottom,
// nor a tall one past the sides; the dots' boxes stay inside the canvas.
TEST(GraphCircle, FitsTheSmallerSide) {
    struct SizeCase {
        int width, height;
        double radius;
    };
    for (const SizeCase& size : {SizeCase{1000, 400, 120}, SizeCase{400, 1000, 120},
                                 SizeCase{500, 500, 150}, SizeCase{1001, 333, 99.9}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const GraphCircle c = graph_circle(size.width, size.height, 12);
        EXPECT_DOUBLE_EQ(c.radius, size.radius);
        EXPECT_DOUBLE_EQ(c.center_x, size.width / 2.0);
        EXPECT_DOUBLE_EQ(c.center_y, size.height / 2.0);
        for (unsigned i = 0; i < 12; ++i) {
            const Point dot = graph_dot(c, i);
            EXPECT_GE(dot.x, 0);
            EXPECT_GE(dot.y, 0);
            EXPECT_LE(dot.x + 10, size.width);
            EXPECT_LE(dot.y + 10, size.height);
        }
    }
    EXPECT_EQ(graph_dot(graph_circle(1000, 400, 4), 1).y, 80); // the top dot: 200 - 120
}

struct BoundCase {
    unsigned n;
    Side top, right, bottom; // sides of the variables at n/4, n/2 and 3n/4
};

class QuarterBounds : public ::testing::TestWithParam<BoundCase> {};

// A variable on a quarter bound takes the side that the double comparison of i * s with the
// bound constant gives.
TEST_P(QuarterBounds, FollowTheDoubleComparison) {
    const BoundCase& b = GetParam();
    const GraphCircle c = graph_circle(500, 500, b.n);
    const unsigned at[] = {b.n / 4, b.n / 2, 3 * b.n / 4};
    const Side sides[] = {b.top, b.right, b.bottom};
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(at[q]);
        const Point want = offset(graph_dot(c, at[q]), sides[q]);
        const Point got = graph_number_position(c, at[q]);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, QuarterBounds,
                         ::testing::Values(BoundCase{4, UP_RIGHT, DOWN_RIGHT, DOWN_LEFT},
                                           BoundCase{8, UP_RIGHT, DOWN_RIGHT, DOWN_LEFT},
                                           BoundCase{12, UP_RIGHT, DOWN_RIGHT, DOWN_LEFT},
                                           BoundCase{16, UP_RIGHT, DOWN_RIGHT, DOWN_LEFT},
                                           BoundCase{20, UP_RIGHT, DOWN_RIGHT, DOWN_LEFT},
                                           // Top and right fall just below their bounds.
                                           BoundCase{100, UP_LEFT, UP_RIGHT, DOWN_LEFT}));

} // namespace

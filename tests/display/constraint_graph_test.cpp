// The constraint graph canvas: legend, dots, numbers and relation lines.
#include "display_fixture.h"
#include "display/constraint_graph.h"

namespace {

using Calls = std::vector<std::string>;

// Every expected coordinate below assumes a 500 by 500 canvas: centre 250, radius 150, so the four
// dots' boxes start at (100, 250), (250, 100), (399, 250) and (249, 399).
class ConstraintGraph : public DisplayTest {
  protected:
    // The size is set after the base SetUp, which would otherwise put it back to 840 by 600;
    // surface() reads it at each call.
    void SetUp() override {
        DisplayTest::SetUp();
        canvas_width = canvas_height = 500;
    }
    void paint() { paint_constraint_graph(net, surface()); }
};

// The 12 is DRAWABLE, not the paint window 11.
TEST_F(ConstraintGraph, NothingLoadedLeavesTheCanvasEmpty) {
    paint();
    EXPECT_EQ(xlib_recorder::calls, (Calls{"XClearWindow 12"}));
}

// A line ends 5 pixels into each dot's box: 100 + 5 and 250 + 5 give 105 255. The one relation is
// drawn twice, once while visiting variable 0 and once at variable 2.
TEST_F(ConstraintGraph, LegendThenDotsNumbersAndLinesFromBothEnds) {
    load(csp(4, 2, "9000 0 0 2 0"));
    paint();
    EXPECT_EQ(
        xlib_recorder::calls,
        (Calls{"XClearWindow 12", "XSetForeground graph BLACK", "XDrawString 40 40 Variable",
               "XDrawString 40 60 Relation", "XFillArc 100 30 10 10 0 23040",
               "XSetForeground graph RED", "XDrawLine 100 55 140 55", "XSetForeground graph BLACK",
               // variable 0 at 9 o'clock, joined to variable 2 across the centre
               "XSetForeground graph BLACK", "XFillArc 100 250 10 10 0 23040",
               "XDrawString 85 235 0", "XSetForeground graph RED", "XDrawLine 105 255 404 255",
               "XSetForeground graph BLACK", "XSetForeground graph BLACK",
               "XFillArc 250 100 10 10 0 23040", "XDrawString 275 85 1",
               "XSetForeground graph BLACK", "XFillArc 399 250 10 10 0 23040",
               "XDrawString 424 275 2", "XSetForeground graph RED", "XDrawLine 404 255 105 255",
               "XSetForeground graph BLACK", "XSetForeground graph BLACK",
               "XFillArc 249 399 10 10 0 23040", "XDrawString 234 424 3"}));
}

TEST_F(ConstraintGraph, DiagonalCellGivesALineOfLengthZero) {
    // An at-most node joins each of its variables with itself as well.
    load(csp(4, 2, "9010 2 1 1\n1 3\n0\n"));
    // Calling draw_graph directly keeps the legend's own XDrawLine out of the count: two variables
    // times two partners give 4.
    draw_graph(net, surface());
    const Calls lines = xlib_recorder::only("XDrawLine");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "XDrawLine 255 105 255 105");
}

} // namespace

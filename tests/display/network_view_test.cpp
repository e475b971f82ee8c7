// Full drawing of the network view, checked call by call through the Xlib recorder.
#include "display_fixture.h"
#include "display/network_view.h"
#include "display/layout.h"

#include <algorithm>

namespace {

using Calls = std::vector<std::string>;

// Loads a small CSP text, gives every variable a value, draws the network and compares the Xlib
// calls the recorder kept with expected strings. Order, colour and position are therefore all
// pinned: a change in the drawing sequence fails a test even if the picture stays the same. Nodes
// come from the constraints, circles and dashed capsules from the variables, and each half is
// drawn by its own call. The recorder's list keeps growing during a test, so a test that draws
// twice clears it in between.
class NetworkView : public DisplayTest {
  protected:
    // Eight variables of four values; one binary node forbidding (0, 2) with (3, 1).
    void load_binary_network(bool violated) {
        // The node is violated only when both pairs hold at once. Variable 3 stays at 1 in either
        // case, so variable 0 decides: 2 completes the forbidden pair, 0 breaks it.
        load(csp(8, 4, "9000 0 2 3 1"));
        set_values({violated ? 2u : 0u, 0, 0, 1, 0, 0, 0, 0});
    }
    void draw_constraints() { draw_constraint_nodes(net, surface()); }
    void draw_variables() { draw_label_nodes(net, surface()); }
};

// The closing BLUE and BLACK frame the connection lines; there are none here because
// show_connections is still 0. Arc angles count in 64ths of a degree, so 23040 is a full circle.
TEST_F(NetworkView, ViolatedNodeIsFilledRedThenOutlined) {
    load_binary_network(true);
    draw_constraints();
    // One node, no full column: the grid is centred at 840 / 2.
    EXPECT_EQ(xlib_recorder::calls, (Calls{"XSetForeground RED", "XFillArc 420 50 10 10 0 23040",
                                           "XSetForeground BLACK", "XDrawArc 420 50 10 10 0 23040",
                                           "XSetForeground BLUE", "XSetForeground BLACK"}));
}

// Lines start at the bottom middle of the node's box, (420 + 5, 50 + 10). Label (0, 2) has its box
// at (260, 290) and label (3, 1) at (380, 250), so the lines end at their top middles, x 265 and
// 385. The node is satisfied, hence no red and no fill.
TEST_F(NetworkView, ConnectionLinesRunFromTheNodeBottomToEachLabelTop) {
    load_binary_network(false);
    nodes()[0]->show_connections = 1;
    draw_constraints();
    EXPECT_EQ(xlib_recorder::calls, (Calls{"XDrawArc 420 50 10 10 0 23040", "XSetForeground BLUE",
                                           "XDrawLine 425 60 265 290", "XDrawLine 425 60 385 250",
                                           "XSetForeground BLACK"}));
}

TEST_F(NetworkView, NodesFillTheGridColumnByColumn) {
    // 100 nodes on 840: 5 rows, 20 columns centred at 220; node 7 sits at (240, 90).
    load(csp(2, 2, many_binaries(100)));
    set_values({1, 1});
    draw_constraints();
    const Calls arcs = xlib_recorder::only("XDrawArc");
    ASSERT_EQ(arcs.size(), 100u);
    EXPECT_EQ(arcs[0], "XDrawArc 220 50 10 10 0 23040");
    EXPECT_EQ(arcs[7], "XDrawArc 240 90 10 10 0 23040");
    // Node 99 is column 19, row 4: 220 + 19 * 20 = 600 and 50 + 4 * 20 = 130.
    EXPECT_EQ(arcs[99], "XDrawArc 600 130 10 10 0 23040");
    // With both variables at 1 none of the nodes is violated, so only outlines are drawn.
    EXPECT_TRUE(xlib_recorder::only("XFillArc").empty());
}

// A horizontal scale of 10 / 120 is below the 0.1 limit, so the message replaces the whole grid.
// Its x is half the width less 50: 45 - 50 = -5. The label area scales by its own rule, 10 / 40
// for two variables, and is still drawn.
TEST_F(NetworkView, TooManyConstraintsShowsTheMessageAndStillDrawsLabels) {
    // 90 pixels wide: 60 nodes give 10 rows of 6 columns and a horizontal scale of 10 / 120.
    canvas_width = 90;
    load(csp(2, 2, many_binaries(60)));
    set_values({0, 0});
    draw_constraints();
    EXPECT_EQ(xlib_recorder::calls, (Calls{"XDrawString -5 100 Too many constraints"}));
    const ConstraintGrid grid = network_grid(net, {canvas_width, canvas_height});
    EXPECT_TRUE(grid.too_many);
    EXPECT_DOUBLE_EQ(grid.zoom_x, 10.0 / 120.0);
    EXPECT_DOUBLE_EQ(grid.zoom_y, 0.5);
    EXPECT_DOUBLE_EQ(network_label_area(net, {canvas_width, canvas_height}).zoom_x, 10.0 / 40.0);
    // Without this the message would stay in the list next to the label calls.
    xlib_recorder::calls.clear();
    draw_variables();
    // Two variables of two values make four circles, two of them filled, and each capsule adds two
    // half ellipses.
    EXPECT_EQ(xlib_recorder::only("XFillArc").size(), 2u);
    EXPECT_EQ(xlib_recorder::only("XDrawArc").size(), 4u + 4u); // circles and half ellipses
}

// Zero nodes must not be taken for too many: the scale clamps to 1, so neither a circle nor the
// message appears.
TEST_F(NetworkView, NoConstraintNodesDrawsNothingInTheGrid) {
    load(csp(2, 2, ""));
    set_values({0, 0});
    draw_constraints();
    EXPECT_TRUE(xlib_recorder::calls.empty());
}

struct NamesCase {
    int show_names;
    Calls calls;
};

// Runs the same one-variable drawing with show_names off and on. Only the XDrawString calls may
// differ; the font is selected in both cases.
class NetworkViewNames : public NetworkView, public ::testing::WithParamInterface<NamesCase> {};

// One variable of two values, value 1 on: the cluster at XV = (840 - 40) / 2 = 400.
TEST_P(NetworkViewNames, LabelsNumbersAndDashedCapsule) {
    XFontStruct font{};
    font.fid = 42;
    style.fonts[3] = &font;
    style.show_names = GetParam().show_names;
    load(csp(1, 2, ""));
    set_values({1});
    draw_variables();
    EXPECT_EQ(xlib_recorder::calls, GetParam().calls);
}

// The outline around the boxes at x 400, y 210 to 260: 10 pixels to the left, 10 beyond the right
// edge. An arc of 11520 is 180 degrees, and the negative one runs clockwise to give the lower
// half. The last call restores solid lines, or whatever is drawn next would be dashed too.
const Calls capsule = {"XSetLineAttributes 0 LineOnOffDash CapButt JoinMiter",
                       "XDrawLine 390 210 390 260",
                       "XDrawLine 420 210 420 260",
                       "XDrawArc 390 190 30 40 0 11520",
                       "XDrawArc 390 240 30 40 0 -11520",
                       "XSetLineAttributes 0 LineSolid CapButt JoinMiter"};

// Takes the list by value, so it can append to its own copy. The capsule comes after all circles
// and numbers.
Calls with_capsule(Calls calls) {
    calls.insert(calls.end(), capsule.begin(), capsule.end());
    return calls;
}

// Each value number follows its own circle, 3 pixels above the box (210 - 3 = 207). The variable
// number comes last, at y 185.
INSTANTIATE_TEST_SUITE_P(
    ShowNames, NetworkViewNames,
    ::testing::Values(
        NamesCase{0, with_capsule({"XSetFont 42", "XDrawArc 400 210 10 10 0 23040",
                                   "XSetForeground RED", "XFillArc 400 250 10 10 0 23040",
                                   "XSetForeground BLACK", "XDrawArc 400 250 10 10 0 23040"})},
        NamesCase{1, with_capsule({"XSetFont 42", "XDrawArc 400 210 10 10 0 23040",
                                   "XDrawString 400 207 0", "XSetForeground RED",
                                   "XFillArc 400 250 10 10 0 23040", "XSetForeground BLACK",
                                   "XDrawArc 400 250 10 10 0 23040", "XDrawString 400 247 1",
                                   "XDrawString 400 185 0"})}));

TEST_F(NetworkView, EightVariablesClusterOfVariableTwo) {
    load(csp(8, 4, ""));
    set_values({0, 0, 3, 0, 0, 0, 0, 0});
    draw_variables();
    const Calls fills = xlib_recorder::only("XFillArc");
    ASSERT_EQ(fills.size(), 8u);
    EXPECT_EQ(fills[2], "XFillArc 340 330 10 10 0 23040"); // label (2, 3)
    const Calls lines = xlib_recorder::only("XDrawLine");
    // Each cluster draws two lines, so variable 2 owns entries 4 and 5.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[4], "XDrawLine 330 210 330 340");
    EXPECT_EQ(lines[5], "XDrawLine 360 210 360 340");
}

// The switch only changes the flags; nothing is drawn until the next draw call.
TEST_F(NetworkView, SwitchSetsAndClearsEveryNode) {
    load(csp(4, 2, many_binaries(3)));
    EXPECT_EQ(net.set_show_connections(), 1);
    for (Constraint* node : nodes())
        EXPECT_EQ(node->show_connections, 1);
    EXPECT_EQ(net.unset_show_connections(), 1);
    for (Constraint* node : nodes())
        EXPECT_EQ(node->show_connections, 0);
    EXPECT_TRUE(xlib_recorder::calls.empty());
}

TEST_F(NetworkView, AWindowViewAsksTheServerForItsSize) {
    xlib_recorder::geometry_width = 840;
    xlib_recorder::geometry_height = 600;
    load_binary_network(true);
    draw_constraint_nodes(net,
                          Surface{display, DRAWABLE, gc, read_canvas_view(display, WINDOW), style});
    ASSERT_FALSE(xlib_recorder::calls.empty());
    // The size request has to come before any drawing, since the layout depends on it. Call 1 sets
    // red, which puts the fill at index 2.
    EXPECT_EQ(xlib_recorder::calls[0], "XGetGeometry");
    EXPECT_EQ(xlib_recorder::calls[2], "XFillArc 420 50 10 10 0 23040");
}

// After disable_colors, white maps to entry 0 and the other colours to entry 1, in both palettes.
// Pixels 101 and 200 show that each palette still reads its own entries.
TEST(MonochromeDisplay, EveryColourButWhiteTakesEntryOne) {
    ViewStyle style = xlib_recorder::recognisable_style();
    style.disable_colors();
    for (const Palette& palette : {style.colors, style.graph_colors}) {
        EXPECT_EQ(palette.index(Colour::white), 0);
        for (Colour colour : {Colour::red, Colour::green, Colour::blue, Colour::orange,
                              Colour::aqua, Colour::pink, Colour::black})
            EXPECT_EQ(palette.index(colour), 1);
    }
    EXPECT_EQ(style.colors[Colour::black], 101u);
    EXPECT_EQ(style.graph_colors[Colour::white], 200u);
}

// A label pruning removed is outlined grey, between a grey and a black foreground; the others
// as always. Without pruned labels nothing grey is drawn.
TEST_F(DisplayTest, PrunedLabelsAreOutlinedGrey) {
    load(csp(1, 4, ""));
    set_values({1});
    style.pruned_pixel = 150;
    style.has_pruned_pixel = true;
    draw_label_nodes(net, surface());
    // A copy, because the recorder's list is cleared below. Having a pruned pixel is not enough to
    // draw grey: no label is marked yet.
    const Calls plain = xlib_recorder::calls;
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "XSetForeground pixel 150"), 0);

    xlib_recorder::calls.clear();
    net.pruned_labels = {1, 0, 1, 0}; // values 0 and 2 are gone
    // Variable 0's flags start at index 0 of pruned_labels, one per value.
    net.pruned_base = {0};
    draw_label_nodes(net, surface());
    const Calls& calls = xlib_recorder::calls;
    for (const char* ring : {"XDrawArc 400 210 10 10 0 23040", "XDrawArc 400 290 10 10 0 23040"}) {
        const auto at = std::find(calls.begin(), calls.end(), ring);
        // Both neighbours must exist before they are read below.
        ASSERT_TRUE(at != calls.begin() && at != calls.end() && at + 1 != calls.end()) << ring;
        EXPECT_EQ(*(at - 1), "XSetForeground pixel 150") << ring;
        EXPECT_EQ(*(at + 1), "XSetForeground BLACK") << ring;
    }
    // Exactly two, so the labels that are still allowed were not greyed as well.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "XSetForeground pixel 150"), 2);
}

} // namespace

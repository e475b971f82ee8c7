// Picking: which node a press hits, and what each mode does with it.
#include <cstring>

#include "display_fixture.h"

#include "display/picking.h" // after gtest: Xlib defines None and Bool as macros

namespace {

// Presses points on a loaded network and checks which node answers and what happens to it. A press
// goes through the same layout as the drawing, but nothing has to be drawn first. Toggle changes
// the node's own flag, while Inspect and Explain hand text to the picks reporter, whose lists the
// tests read. The answer is 1 for a hit and 0 for a miss, but also 1 when the grid is too crowded
// to show.
const PickMode all_modes[] = {PickMode::Toggle, PickMode::Inspect, PickMode::Explain};

class Picking : public DisplayTest {
  protected:
    // Short names for the reporter's own lists, not copies. The base class is built first, so
    // picks exists when they are bound.
    std::vector<std::string>& footer_lines = picks.footer_lines;
    std::vector<std::string>& explanations = picks.explanations;

    // Eight variables of four values; one binary node of (0, 2) and (3, 1), violated; its box
    // is at (420, 50).
    void load_binary_network() {
        load(csp(8, 4, "9000 0 2 3 1"));
        set_values({2, 0, 0, 1, 0, 0, 0, 0});
    }
    int find_constraint(int x, int y, PickMode mode) {
        return pick_constraint(net, surface(), x, y, mode, picks);
    }
    // Label picking takes no mode and only the view, as it just writes a line. Constraint picking
    // gets the whole surface because it may have to draw the message.
    int find_node(int x, int y) { return pick_label(net, surface().view, x, y, picks); }
};

TEST_F(Picking, InspectModeWritesTheConstraintLine) {
    load_binary_network();
    Constraint* node = nodes()[0];
    node->set_weight(-3);
    node->firings() = 7;
    EXPECT_EQ(find_constraint(420, 50, PickMode::Inspect), 1);
    // ON means violated here. The blank at the end is part of the line.
    EXPECT_EQ(footer_lines, (std::vector<std::string>{
                                "Constraint Type:Binary   Weight:-3   State:ON   Firings:7 "}));
    EXPECT_TRUE(xlib_recorder::calls.empty());
}

// The point is 5 right and 5 down from the corner: D = 50, below 125. The second press must undo
// the first.
TEST_F(Picking, ToggleModeFlipsTheFlag) {
    load_binary_network();
    Constraint* node = nodes()[0];
    EXPECT_EQ(find_constraint(425, 55, PickMode::Toggle), 1);
    EXPECT_EQ(node->show_connections, 1);
    EXPECT_EQ(find_constraint(425, 55, PickMode::Toggle), 1);
    EXPECT_EQ(node->show_connections, 0);
}

TEST_F(Picking, ExplainModePassesTheSentence) {
    load_binary_network();
    EXPECT_EQ(find_constraint(421, 51, PickMode::Explain), 1);
    EXPECT_EQ(explanations,
              (std::vector<std::string>{"The compound label (<0,2><3,1>) is illegal"}));
}

// Inside the 10 by 10 box, yet a miss: distance is measured from the box's corner, and 64 + 64 =
// 128 is not below 125.
TEST_F(Picking, PressOverNothingDoesNothing) {
    load_binary_network();
    for (PickMode mode : all_modes)
        EXPECT_EQ(find_constraint(428, 58, mode), 0); // D = 128
    EXPECT_EQ(nodes()[0]->show_connections, 0);
    EXPECT_TRUE(footer_lines.empty());
    EXPECT_TRUE(explanations.empty());
}

// Both nodes are within the threshold of 62.5, so list order decides and only the first one may
// change.
TEST_F(Picking, OverlappingAreasPickTheEarlierNode) {
    // 500 nodes: z = 0.5, nodes 0 and 1 at (40, 50) and (40, 60); (40, 55) is 25 from both.
    load(csp(2, 2, many_binaries(500)));
    set_values({1, 1});
    EXPECT_EQ(find_constraint(40, 55, PickMode::Toggle), 1);
    const std::vector<Constraint*> list = nodes();
    EXPECT_EQ(list[0]->show_connections, 1);
    EXPECT_EQ(list[1]->show_connections, 0);
}

// Node 0 would lie right under (40, 50), but nodes that are not shown cannot be picked. Each of
// the three presses draws the message once and leaves flags and footer alone.
TEST_F(Picking, TooManyConstraintsAnswersOneAndShowsTheMessage) {
    canvas_width = 90;
    load(csp(2, 2, many_binaries(60)));
    set_values({0, 0});
    for (PickMode mode : all_modes)
        EXPECT_EQ(find_constraint(40, 50, mode), 1);
    EXPECT_EQ(xlib_recorder::calls.size(), 3u);
    EXPECT_EQ(xlib_recorder::calls[0], "XDrawString -5 100 Too many constraints");
    for (Constraint* node : nodes())
        EXPECT_EQ(node->show_connections, 0);
    EXPECT_TRUE(footer_lines.empty());
}

TEST_F(Picking, LabelInspectionLine) {
    load_binary_network();
    Variable& v2 = *net.variables[2];
    // Makes label (2, 3) the one that is on, so label (2, 2) reports OFF with untouched counters.
    v2.value = 3;
    v2.input[3] = -2;
    v2.firings[3] = 5;
    EXPECT_EQ(find_node(340, 330), 1); // label (2, 3)
    EXPECT_EQ(find_node(340, 290), 1); // label (2, 2)
    // A miss adds no line, which is why two lines are expected after three presses.
    EXPECT_EQ(find_node(348, 338), 0); // D = 128
    EXPECT_EQ(footer_lines, (std::vector<std::string>{"Total Input:-2   State:ON   Firings:5 ",
                                                      "Total Input:0   State:OFF   Firings:0 "}));
}

TEST_F(Picking, LongExplanationsStayInTheBuffer) {
    // An at-most node over 300 variables explains itself in far more than 504 characters.
    std::string record = "9010 300 1 1\n";
    for (int v = 0; v < 300; ++v)
        record += std::to_string(v) + " ";
    record += "\n0\n";
    load(csp(300, 1, record));
    // All 300 variables take the one listed value where at most 1 may, so the node is violated.
    std::vector<unsigned> values(300, 0);
    set_values(values);
    EXPECT_EQ(find_constraint(420, 50, PickMode::Explain), 1);
    ASSERT_EQ(explanations.size(), 1u);
    EXPECT_LT(explanations[0].size(), 504u);
    // The lower bound shows that the text was cut near the limit, not dropped.
    EXPECT_GT(explanations[0].size(), 400u);
}

} // namespace

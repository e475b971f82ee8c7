// The redraw after a cycle: only nodes whose look changed are painted again.
#include "display_fixture.h"
#include "display/network_view.h"

namespace {

using Calls = std::vector<std::string>;

const Calls wiped = {"XSetForeground WHITE", "XFillArc 420 50 10 10 0 23040",
                     "XSetForeground BLACK", "XDrawArc 420 50 10 10 0 23040"};
const Calls reddened = {"XSetForeground RED", "XFillArc 420 50 10 10 0 23040",
                        "XSetForeground BLACK", "XDrawArc 420 50 10 10 0 23040"};

struct ChangeCase {
    const char* name;
    unsigned prev_state, state;
    Calls calls;
};

class ChangedConstraints : public DisplayTest, public ::testing::WithParamInterface<ChangeCase> {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        load(csp(8, 4, "9000 0 2 3 1"));
        set_values({0, 0, 0, 0, 0, 0, 0, 0});
    }
};

// Only crossing the violation line (state 2) repaints the circle.
TEST_P(ChangedConstraints, RepaintOnlyWhenViolationChanged) {
    Constraint* node = nodes()[0];
    node->prev_state() = GetParam().prev_state;
    node->state() = GetParam().state;
    draw_changed_constraint_nodes(net, surface());
    EXPECT_EQ(xlib_recorder::calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Transitions, ChangedConstraints,
                         ::testing::Values(ChangeCase{"went_off", 2, 1, wiped},
                                           ChangeCase{"went_on", 1, 2, reddened},
                                           ChangeCase{"slack_to_on", 0, 3, reddened},
                                           ChangeCase{"still_violated", 3, 2, {}},
                                           ChangeCase{"still_on", 2, 2, {}},
                                           ChangeCase{"slack_to_tight", 0, 1, {}},
                                           ChangeCase{"tight_to_slack", 1, 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangedConstraints, ShownLinesAreDrawnAgainEveryCycle) {
    Constraint* node = nodes()[0];
    node->show_connections = 1;
    draw_changed_constraint_nodes(net, surface());
    EXPECT_EQ(xlib_recorder::calls, (Calls{"XSetForeground BLUE", "XDrawLine 425 60 265 290",
                                           "XDrawLine 425 60 385 250", "XSetForeground BLACK"}));
}

TEST_F(DisplayTest, TooManyConstraintsAfterEveryCycleAndLabelsStillUpdated) {
    canvas_width = 90;
    load(csp(2, 2, many_binaries(60)));
    set_values({0, 1});
    draw_changed_constraint_nodes(net, surface());
    EXPECT_EQ(xlib_recorder::calls, (Calls{"XDrawString -5 100 Too many constraints"}));
    xlib_recorder::calls.clear();
    draw_changed_label_nodes(net, surface());
    EXPECT_EQ(xlib_recorder::only("XFillArc").size(), 2u);
}

TEST_F(DisplayTest, MovedLabelIsRedAndTheOldOneWiped) {
    // Three variables of four values on 840 by 600: XV = 360, full scale.
    load(csp(3, 4, ""));
    set_values({1, 3, 2});
    net.variables[2]->value = 0; // variable 2 moved from value 2 to value 0
    draw_changed_label_nodes(net, surface());
    EXPECT_EQ(xlib_recorder::calls,
              (Calls{// unchanged variables: the label that is on is filled red again
                     "XSetForeground RED", "XFillArc 360 250 10 10 0 23040", "XSetForeground BLACK",
                     "XDrawArc 360 250 10 10 0 23040", "XSetForeground RED",
                     "XFillArc 400 330 10 10 0 23040", "XSetForeground BLACK",
                     "XDrawArc 400 330 10 10 0 23040",
                     // variable 2: label 0 red, label 2 wiped, in value order
                     "XSetForeground RED", "XFillArc 440 210 10 10 0 23040", "XSetForeground BLACK",
                     "XDrawArc 440 210 10 10 0 23040", "XSetForeground WHITE",
                     "XFillArc 440 290 10 10 0 23040", "XSetForeground BLACK",
                     "XDrawArc 440 290 10 10 0 23040"}));
}

TEST_F(DisplayTest, LabelMovingUpIsWipedBeforeTheNewOneIsFilled) {
    load(csp(1, 4, ""));
    set_values({0});
    net.variables[0]->value = 3;
    draw_changed_label_nodes(net, surface());
    EXPECT_EQ(xlib_recorder::only("XFillArc"),
              (Calls{"XFillArc 400 210 10 10 0 23040", "XFillArc 400 330 10 10 0 23040"}));
    EXPECT_EQ(xlib_recorder::only("XSetForeground")[0], "XSetForeground WHITE");
}

// Pruned labels (no cycle switches them on) keep a grey ring through the redraw, also one
// that was on when pruning came; the foreground is black again for what follows.
TEST_F(DisplayTest, PrunedLabelKeepsItsGreyRing) {
    load(csp(1, 4, ""));
    set_values({2});
    net.pruned_labels = {1, 0, 1, 0}; // values 0 and 2 are gone
    net.pruned_base = {0};
    style.pruned_pixel = 150;
    style.has_pruned_pixel = true;
    net.variables[0]->value = 1; // moved off the pruned value 2
    draw_changed_label_nodes(net, surface());
    EXPECT_EQ(xlib_recorder::calls,
              (Calls{"XSetForeground RED", "XFillArc 400 250 10 10 0 23040", "XSetForeground BLACK",
                     "XDrawArc 400 250 10 10 0 23040", "XSetForeground WHITE",
                     "XFillArc 400 290 10 10 0 23040", "XSetForeground pixel 150",
                     "XDrawArc 400 290 10 10 0 23040", "XSetForeground BLACK"}));
}

} // namespace

/*
 * Builds each kind of panel item in a fresh frame and compares its value, size and notifications.
 * Values set by code must not call the notify function, while clicks on the underlying FLTK
 * widgets must. Tests that click show the frame first and aim a few pixels inside the widget. The
 * notify functions record into locals of the test, which are then compared whole, so a stray extra
 * call fails too.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"
#include "toolkit/button.h"
#include "toolkit/check_boxes.h"
#include "toolkit/choice.h"
#include "toolkit/display.h"
#include "toolkit/frame.h"
#include "toolkit/menu_button.h"
#include "toolkit/message.h"
#include "toolkit/panel.h"
#include "toolkit/slider.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Value_Slider.H>

#include <string>
#include <utility>
#include <vector>

namespace {

class PanelItems : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp leaves out the test body, but TearDown still runs; frame is then null,
        // and deleting null does nothing.
        if (!tk::display_available()) GTEST_SKIP() << "DISPLAY is not set";
        frame = new tk::Frame(nullptr, "items", 700, 300);
        panel = new tk::Panel(*frame);
    }
    void TearDown() override { delete frame; }

    tk::Frame* frame = nullptr;
    tk::Panel* panel = nullptr;
};

TEST_F(PanelItems, ButtonRunsItsNotifyAndCanBeMadeInactive) {
    // One bit per pixel: 48 * 48 / 8 = 288 bytes, with those not listed set to zero.
    static const unsigned char run_bits[48 * 48 / 8] = {0xff};
    int presses = 0;
    tk::Button* run = new tk::Button(*panel, run_bits, FL_BLUE, [&] { presses++; });
    EXPECT_EQ(run->widget()->labelcolor(), FL_BLUE);
    EXPECT_GE(run->w(), tk::button_image_size);
    ASSERT_TRUE(tk::testing::show_and_wait(frame));
    Fl_Button* b = run->widget();
    tk::testing::click(b, 1, b->x() + 5, b->y() + 5);
    EXPECT_EQ(presses, 1);
    run->set_active(false);
    EXPECT_FALSE(run->is_active());
    // active_r() also looks at the parents, so it tells whether the button can really be used, not
    // just its own flag.
    EXPECT_FALSE(b->active_r());
    run->set_active(true);
    EXPECT_TRUE(b->active_r());
}

TEST_F(PanelItems, MenuButtonGivesTheChosenEntrysText) {
    std::vector<std::string> chosen;
    tk::MenuButton* file =
        new tk::MenuButton(*panel, "File", {"Open...", "Close", "Quit", "a/b & c_d"},
                           [&](const std::string& entry) { chosen.push_back(entry); });
    file->choose("Close");
    file->choose("a/b & c_d"); // menu structure characters are plain text in an entry
    // A text that matches no entry is ignored: no notification follows, as the list below shows.
    file->choose("No such entry");
    EXPECT_EQ(chosen, (std::vector<std::string>{"Close", "a/b & c_d"}));
    // FLTK reads a slash in a label as a submenu path. Had the last entry been split that way,
    // extra items would raise this count above 5.
    EXPECT_EQ(file->widget()->size(), 5); // four entries and the end mark
}

TEST_F(PanelItems, ChoiceHoldsOneValue) {
    std::vector<int> values;
    tk::Choice* model = new tk::Choice(*panel, "Model", {"Stable", "Sideways", "Evolutionary"},
                                       [&](int value) { values.push_back(value); });
    EXPECT_EQ(model->value(), 0);
    model->set_value(2);
    EXPECT_EQ(model->value(), 2);
    // Setting the value from code is silent, so a program can update the item without setting off
    // its own handler.
    EXPECT_TRUE(values.empty());
    ASSERT_TRUE(tk::testing::show_and_wait(frame));
    Fl_Round_Button* sideways = model->button(1);
    tk::testing::click(sideways, 1, sideways->x() + 5, sideways->y() + 5);
    EXPECT_EQ(model->value(), 1);
    // Clicking one button turns the previous one off, and the handler hears only the new value,
    // not the one left behind.
    EXPECT_FALSE(model->button(2)->value());
    EXPECT_EQ(values, (std::vector<int>{1}));
}

TEST_F(PanelItems, CheckBoxesAreReadAndSetOneByOne) {
    std::vector<std::pair<int, bool>> changes;
    tk::CheckBoxes* show = new tk::CheckBoxes(
        *panel, "Show/Hide", {"Control Bar", "Progress Window", "Constraint Graph"},
        [&](int box, bool on) {
            changes.push_back({box, on});
        });
    // An empty label still makes a box, so count() is 1 and not 0.
    tk::CheckBoxes* record = new tk::CheckBoxes(*panel, "Record", {""});
    EXPECT_EQ(show->count(), 3);
    EXPECT_FALSE(show->value(0));
    show->set_value(0, true);
    show->set_value(1, true);
    EXPECT_TRUE(show->value(0) && show->value(1) && !show->value(2));
    EXPECT_FALSE(show->value(7)); // past the end reads off
    EXPECT_EQ(record->count(), 1);
    ASSERT_TRUE(tk::testing::show_and_wait(frame));
    Fl_Check_Button* graph = show->box(2);
    tk::testing::click(graph, 1, graph->x() + 5, graph->y() + 5);
    tk::testing::click(graph, 1, graph->x() + 5, graph->y() + 5);
    // The box starts off, so two clicks report on and then off. The two set_value calls before
    // them leave no trace here.
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{2, true}, {2, false}}));
}

TEST_F(PanelItems, SliderKeepsItsValueWithinItsBounds) {
    // The bounds are 0 and 100, the starting value is 80 and the width asked for is 150.
    tk::Slider* speed = new tk::Slider(*panel, "Speed", 0, 100, 80, 150, 10);
    EXPECT_EQ(speed->value(), 80);
    speed->set_value(100);
    EXPECT_EQ(speed->value(), 100);
    // Values outside the bounds are moved to the nearest one, not refused: 140 becomes 100 and -3
    // becomes 0.
    speed->set_value(140);
    EXPECT_EQ(speed->value(), 100);
    speed->set_value(-3);
    EXPECT_EQ(speed->value(), 0);
    EXPECT_GE(speed->widget()->w(), 150);
}

TEST_F(PanelItems, MessageTextChangesAndTheItemFollowsItsLength) {
    tk::Message* message = new tk::Message(*panel, "");
    message->set_text("A binary constraint between variable 0 and variable 2");
    EXPECT_EQ(message->text(), "A binary constraint between variable 0 and variable 2");
    // Measured before the text changes, because w() follows the current text.
    int long_width = message->w();
    message->set_text("short");
    EXPECT_LT(message->w(), long_width);
}

} // namespace

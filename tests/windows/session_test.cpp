// A fresh vorix: the state at start, then one whole session through the real windows:
// a sample opened in the chooser, Run to the solution, Close, Quit answered "No" then "Yes".
#include "vorix_app.h"

#include <cstdlib>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Value_Slider.H>

namespace {

using vorix_app::notices;

class Session : public ::testing::Test {
  protected:
    void SetUp() override {
        TK_SKIP_WITHOUT_DISPLAY();
        vorix_app::start_once();
        vorix_app::answer_notices();
    }
    void TearDown() override { tk::set_notice_responder({}); }
};

TEST_F(Session, StartState) {
    const bool shown[5] = {true, true, false, false, false};
    for (int box = 0; box < 5; ++box)
        EXPECT_EQ(pitemshow->value(box), shown[box]) << box;
    EXPECT_EQ(SHOW_CONTROL_BAR + SHOW_PROGRESS + SHOW_GRAPH + SHOW_CONNECTIONS + SHOW_NAMES, 2);
    EXPECT_FALSE(pitemrecord->value(0));
    EXPECT_EQ(RECORD_SESSION, 0);
    EXPECT_EQ(pitemmodel->value(), 0);
    EXPECT_EQ(Network->model, Model::Stable);
    EXPECT_EQ(frame->title(), "VORIX V1.0");
    EXPECT_EQ(frame->w(), 850);
    EXPECT_EQ(frame->h(), 750);
    EXPECT_EQ(controlbarframe->title(), "VORIX:Control Bar");
    EXPECT_EQ(xychartframe->title(), "VORIX:Progress Window");
    EXPECT_TRUE(controlbarframe->visible());
    EXPECT_TRUE(xychartframe->visible());
    EXPECT_FALSE(fileframe->visible());
    EXPECT_EQ(std::string(dirname), VORIX_SOURCE_DIR "/CSPFiles"); // the chooser starts there
    EXPECT_EQ(speed_slider->value(), 80);
    EXPECT_EQ(timer_period_us, 100000);
    EXPECT_EQ(PAUSED, 1);
    for (tk::Button* button : ControlButton)
        EXPECT_FALSE(button->is_active());
    EXPECT_EQ(EnergyValues->size, 100u);
    EXPECT_EQ(EnergyValues->count, 0u);
    EXPECT_EQ(std::string(getenv("HELPPATH")), VORIX_SOURCE_DIR "/data");
    EXPECT_NE(tk::help_lookup("vorix:Run Button"), "");
}

TEST_F(Session, ModelAndShowHideBoxesActOnTheirFlags) {
    pitemmodel->set_value(2);
    pitemmodel->button(2)->do_callback();
    EXPECT_EQ(Network->model, Model::Evolutionary);
    pitemmodel->set_value(0);
    pitemmodel->button(0)->do_callback();
    EXPECT_EQ(Network->model, Model::Stable);

    pitemshow->set_value(0, false);
    option_selected();
    EXPECT_FALSE(controlbarframe->visible());
    controlbarframe->show(); // the box stays off; switching it on flips the window again
    pitemshow->set_value(0, true);
    option_selected();
    EXPECT_EQ(SHOW_CONTROL_BAR, 1);
    EXPECT_FALSE(controlbarframe->visible());
    pitemshow->set_value(0, false);
    option_selected();
    EXPECT_TRUE(controlbarframe->visible());
    pitemshow->set_value(0, true);
    option_selected();
    controlbarframe->show();
}

TEST_F(Session, OpenRunToTheSolutionCloseAndQuit) {
    // Open: File > Open..., the sample chosen twice in the list.
    file->choose("Open...");
    ASSERT_TRUE(tk::testing::show_and_wait(fileframe));
    int row = -1;
    for (int r = 0; r < list_panel_item->count(); ++r)
        if (list_panel_item->text(r) == "queens8.csp") row = r;
    ASSERT_GE(row, 0);
    tk::testing::click_list_row(*list_panel_item, row);
    tk::testing::click_list_row(*list_panel_item, row);
    ASSERT_EQ(Network->loaded, 1);
    EXPECT_EQ(frame->title(),
              "VORIX V1.0 - queens8.csp, dir: " + std::string(VORIX_SOURCE_DIR) + "/CSPFiles");

    // Run at full speed until the notice.
    speed_slider->set_value(100);
    speed_slider->widget()->do_callback();
    ControlButton[0]->widget()->do_callback();
    ASSERT_TRUE(tk::testing::pump_until([] { return !notices.empty(); }, 60));
    EXPECT_EQ(notices[0], (std::vector<std::string>{"VORIX", "Problem Solved"}));
    EXPECT_EQ(Network->network_violated(), 0);
    EXPECT_EQ(PAUSED, 1);

    file->choose("Close");
    EXPECT_EQ(Network->loaded, 0);
    EXPECT_FALSE(ControlButton[0]->is_active());

    // Quit: "No" changes nothing, "Yes" releases everything and hides every window.
    notices.clear();
    vorix_app::notice_answer = 2;
    file->choose("Quit");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::vector<std::string>{"Do you really want to quit?"});
    EXPECT_NE(Network, nullptr);
    EXPECT_TRUE(frame->visible());
    vorix_app::notice_answer = 1;
    file->choose("Quit");
    EXPECT_EQ(Network, nullptr);
    EXPECT_EQ(EnergyValues, nullptr);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(Fl::first_window(), nullptr);
}

} // namespace

// A fresh vorix: the state at start, then one whole session through the real windows:
// a sample opened in the chooser, Run to the solution, Close, Quit answered "No" then "Yes";
// and applications made and destroyed one after the other in the same process.
#include "vorix_app.h"

#include <cstdlib>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Value_Slider.H>

namespace {

using vorix_app::app;
using vorix_app::notices;

class Session : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (tk::display_available()) vorix_app::start();
    }
    static void TearDownTestSuite() { vorix_app::stop(); }
    void SetUp() override {
        TK_SKIP_WITHOUT_DISPLAY();
        vorix_app::answer_notices();
    }
    void TearDown() override { tk::set_notice_responder({}); }
};

TEST_F(Session, StartState) {
    const bool shown[5] = {true, true, false, false, false};
    for (int box = 0; box < 5; ++box)
        EXPECT_EQ(app->pitemshow->value(box), shown[box]) << box;
    EXPECT_EQ(app->SHOW_CONTROL_BAR + app->SHOW_PROGRESS + app->SHOW_GRAPH + app->SHOW_CONNECTIONS +
                  app->view_style.show_names,
              2);
    EXPECT_FALSE(app->pitemrecord->value(0));
    EXPECT_FALSE(app->recording());
    EXPECT_EQ(app->pitemmodel->value(), 0);
    EXPECT_EQ(app->network->model, Model::Stable);
    EXPECT_EQ(app->frame->title(), "VORIX V1.0");
    // 850 x 750, less the width a screen narrower than the main window and the column of the
    // control bar and progress window beside it lacks (down to 780); none covers another.
    EXPECT_LE(app->frame->w(), 850);
    EXPECT_GE(app->frame->w(), 780);
    EXPECT_EQ(app->frame->h(), 750);
    EXPECT_GT(app->control_bar->controlbarframe->x(), app->frame->x() + app->frame->w());
    EXPECT_GT(app->progress_window->xychartframe->x(), app->frame->x() + app->frame->w());
    EXPECT_EQ(app->control_bar->controlbarframe->title(), "VORIX:Control Bar");
    EXPECT_EQ(app->progress_window->xychartframe->title(), "VORIX:Progress Window");
    EXPECT_TRUE(app->control_bar->controlbarframe->visible());
    EXPECT_TRUE(app->progress_window->xychartframe->visible());
    EXPECT_FALSE(app->chooser->fileframe->visible());
    EXPECT_EQ(app->chooser->chooser_paths.directory(),
              VORIX_SOURCE_DIR "/CSPFiles"); // the chooser starts there
    EXPECT_EQ(app->control_bar->speed_slider->value(), 80);
    EXPECT_EQ(app->control_bar->timer_period_us, 100000);
    EXPECT_EQ(app->control_bar->PAUSED, 1);
    for (tk::Button* button : app->control_bar->ControlButton)
        EXPECT_FALSE(button->is_active());
    EXPECT_TRUE(app->progress_window->chart->energy.values.empty());
    EXPECT_EQ(app->progress_window->chart->energy.count, 0u);
    EXPECT_EQ(app->progress_window->chart->MaxValue, 45);
    EXPECT_EQ(std::string(getenv("HELPPATH")), VORIX_SOURCE_DIR "/data");
    EXPECT_NE(tk::help_lookup("vorix:Run Button"), "");
}

TEST_F(Session, ModelAndShowHideBoxesActOnTheirFlags) {
    app->pitemmodel->set_value(2);
    app->pitemmodel->button(2)->do_callback();
    EXPECT_EQ(app->network->model, Model::Evolutionary);
    app->pitemmodel->set_value(0);
    app->pitemmodel->button(0)->do_callback();
    EXPECT_EQ(app->network->model, Model::Stable);

    // Each box shows its window exactly when ticked.
    const struct {
        int box;
        tk::Frame* window;
        int* flag;
    } boxes[] = {{0, app->control_bar->controlbarframe, &app->SHOW_CONTROL_BAR},
                 {1, app->progress_window->xychartframe, &app->SHOW_PROGRESS},
                 {2, app->graph_window->graphframe, &app->SHOW_GRAPH}};
    for (const auto& b : boxes) {
        const bool was = app->pitemshow->value(b.box);
        for (bool on : {!was, was}) {
            app->pitemshow->set_value(b.box, on);
            app->option_selected();
            EXPECT_EQ(*b.flag, on ? 1 : 0) << "box " << b.box;
            EXPECT_EQ(b.window->visible() != 0, on) << "box " << b.box;
        }
    }
}

TEST_F(Session, OpenRunToTheSolutionCloseAndQuit) {
    // Open: File > Open..., the sample chosen twice in the list.
    app->file->choose("Open...");
    ASSERT_TRUE(tk::testing::show_and_wait(app->chooser->fileframe));
    int row = -1;
    for (int r = 0; r < app->chooser->list_panel_item->count(); ++r)
        if (app->chooser->list_panel_item->text(r) == "queens8.csp") row = r;
    ASSERT_GE(row, 0);
    tk::testing::click_list_row(*app->chooser->list_panel_item, row);
    tk::testing::click_list_row(*app->chooser->list_panel_item, row);
    ASSERT_EQ(app->network->loaded, 1);
    EXPECT_EQ(app->frame->title(),
              "VORIX V1.0 - queens8.csp, dir: " + std::string(VORIX_SOURCE_DIR) + "/CSPFiles");

    // Run at full speed until the notice.
    app->control_bar->speed_slider->set_value(100);
    app->control_bar->speed_slider->widget()->do_callback();
    app->control_bar->ControlButton[0]->widget()->do_callback();
    ASSERT_TRUE(tk::testing::pump_until([] { return !notices.empty(); }, 60));
    EXPECT_EQ(notices[0], (std::vector<std::string>{"VORIX", "Problem Solved"}));
    EXPECT_EQ(app->network->network_violated(), 0);
    EXPECT_EQ(app->control_bar->PAUSED, 1);

    app->file->choose("Close");
    EXPECT_EQ(app->network->loaded, 0);
    EXPECT_FALSE(app->control_bar->ControlButton[0]->is_active());

    // Quit: "No" changes nothing, "Yes" releases everything and hides every window.
    notices.clear();
    vorix_app::notice_answer = 2;
    app->file->choose("Quit");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::vector<std::string>{"Do you really want to quit?"});
    EXPECT_NE(app->network, nullptr);
    EXPECT_TRUE(app->frame->visible());
    vorix_app::notice_answer = 1;
    app->file->choose("Quit");
    EXPECT_EQ(app->network, nullptr);
    EXPECT_EQ(app->frame, nullptr);
    EXPECT_EQ(Fl::first_window(), nullptr);
}

// Each application starts as main starts it, runs on its own network and timer, and leaves
// nothing behind for the next one.
TEST(Lifecycle, ApplicationsMadeAndDestroyedInTurnEachRunTheirOwnNetwork) {
    TK_SKIP_WITHOUT_DISPLAY();
    ASSERT_EQ(app, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("application " + std::to_string(round + 1));
        vorix_app::start();
        ASSERT_NE(app, nullptr);
        vorix_app::answer_notices();
        EXPECT_EQ(app->frame->title(), "VORIX V1.0");
        EXPECT_EQ(app->progress_window->chart->energy.count, 0u);
        EXPECT_FALSE(app->control_bar->ControlButton[0]->is_active());

        ASSERT_TRUE(vorix_app::open_through_chooser(vorix_app::fixture("stuck_energy_grows.csp")));
        for (int i = 0; i < 3; ++i)
            app->control_bar->step_network();
        EXPECT_EQ(app->network->cycles, 3u);
        EXPECT_EQ(app->progress_window->pitemcycle->value(), "3");
        // A few ticks of the timer, which stops with its application.
        app->control_bar->adjust_speed(100);
        app->control_bar->run_network();
        ASSERT_TRUE(tk::testing::pump_until([] { return app->network->cycles >= 6; }));
        EXPECT_TRUE(tk::timer_running(app->control_bar->controlbarframe));
        const void* timer_client = app->control_bar->controlbarframe;

        tk::set_notice_responder({});
        vorix_app::stop();
        EXPECT_FALSE(tk::timer_running(timer_client));
        EXPECT_EQ(Fl::first_window(), nullptr);
    }
}

} // namespace

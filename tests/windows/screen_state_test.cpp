// What the windows show agrees with the state: the Show/Hide boxes with the windows and the
// lines on screen, read-outs with their whole numbers, lists with whole rows.
#include "vorix_app.h"

#include <X11/keysym.h>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <string>

namespace {

using vorix_app::app;

class ScreenState : public vorix_app::VorixTest {
  protected:
    void TearDown() override {
        if (app) {
            app->pitemshow->set_value(0, true);
            app->pitemshow->set_value(3, false);
            app->option_selected();
        }
        VorixTest::TearDown();
    }
    // A click on a Show/Hide box of the main window, through XTest.
    void click_show_box(int box) {
        tk::testing::raise(app->frame);
        Fl_Check_Button* button = app->pitemshow->box(box);
        tk::testing::xtest_click(app->frame, 1, button->x() + 8, button->y() + button->h() / 2);
    }
};

TEST_F(ScreenState, AWindowClosedByTheWindowManagerUnticksItsBox) {
    struct Case {
        int box;
        tk::Frame* (*window)();
    };
    const Case cases[] = {{0, [] { return app->control_bar->controlbarframe; }},
                          {1, [] { return app->progress_window->xychartframe; }},
                          {2, [] { return app->graph_window->graphframe; }}};
    for (const Case& c : cases) {
        tk::Frame* window = c.window();
        if (!app->pitemshow->value(c.box)) click_show_box(c.box);
        ASSERT_TRUE(tk::testing::pump_until([&] { return window->visible() != 0; }, 2)) << c.box;
        ASSERT_TRUE(app->pitemshow->value(c.box));
        tk::testing::close_through_window_manager(window);
        EXPECT_FALSE(window->visible()) << c.box;
        EXPECT_FALSE(app->pitemshow->value(c.box)) << c.box;
        // Ticking the box again shows the window again.
        click_show_box(c.box);
        EXPECT_TRUE(app->pitemshow->value(c.box)) << c.box;
        EXPECT_TRUE(tk::testing::pump_until([&] { return window->visible() != 0; }, 2)) << c.box;
    }
    click_show_box(2); // the constraint graph is off at start
    EXPECT_FALSE(app->graph_window->graphframe->visible());
}

// Connections ticked draws the lines of every constraint node, also of a file opened later.
TEST_F(ScreenState, ConnectionsStayDrawnForANewlyOpenedFile) {
    ASSERT_TRUE(vorix_app::open_through_chooser(vorix_app::fixture("ring4_neighbours_differ.csp")));
    click_show_box(3);
    ASSERT_TRUE(app->pitemshow->value(3));
    ASSERT_TRUE(vorix_app::open_through_chooser(vorix_app::fixture("stuck_energy_grows.csp")));
    EXPECT_TRUE(app->pitemshow->value(3));
    Islist_iter<Constraint> next(app->network->constraints);
    int nodes = 0;
    for (Constraint* node = next(); node; node = next(), ++nodes)
        EXPECT_EQ(node->show_connections, 1);
    EXPECT_GT(nodes, 0);
}

// A read-out is wide enough for its whole number and does not take typing.
TEST_F(ScreenState, ReadOutsShowWholeNumbersAndTakeNoTyping) {
    tk::testing::raise(app->progress_window->xychartframe);
    tk::testing::pump(0.05);
    for (tk::TextField* field :
         {app->progress_window->pitemcycle, app->progress_window->pitemenergy,
          app->progress_window->pitemweights, app->progress_window->pitemconstraints}) {
        EXPECT_TRUE(field->read_only());
        field->set_value("-2147483648");
        tk::testing::pump(0.05);
        Fl_Input* input = field->input();
        fl_font(input->textfont(), input->textsize());
        EXPECT_LE(fl_width("-2147483648"), input->w() - Fl::box_dw(input->box()) - 2);
        EXPECT_EQ(field->view_offset(), 0);
        field->set_value("580");
        tk::testing::xtest_click(app->progress_window->xychartframe, 1, input->x() + 5,
                                 input->y() + 5);
        tk::testing::xtest_key(app->progress_window->xychartframe, input->x() + 5, input->y() + 5,
                               XK_7);
        EXPECT_EQ(field->value(), "580");
    }
    app->progress_window->clear_xy_panel();
    EXPECT_TRUE(app->chooser->pitemdir->read_only());
}

// The chooser's list and the help index show their rows whole.
TEST_F(ScreenState, ListsShowWholeRows) {
    app->menu_notify_proc("Open...");
    ASSERT_GT(app->chooser->setcwd(VORIX_SOURCE_DIR "/CSPFiles"), 10);
    ASSERT_TRUE(tk::testing::show_and_wait(app->chooser->fileframe));
    ASSERT_TRUE(tk::testing::show_and_wait(app->help_index->indexframe));
    for (tk::ScrollList* list : {app->chooser->list_panel_item, app->help_index->index_list}) {
        ASSERT_GT(list->count(), 10);
        EXPECT_DOUBLE_EQ(list->rows_in_view(), 10.0);
    }
    app->chooser->cancel_notify_proc();
    app->help_index->exit_index();
}

} // namespace

// SPDX-License-Identifier: MIT
// What a new user meets besides the network itself: status lines that belong to what was just
// done, a report that starts with its header, Save Picture telling what it does while it
// works, and F1 over the progress window's read-outs and over the network view.
#include "vorix_app.h"

#include <X11/keysym.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "toolkit/help.h"
#include "toolkit/scrolled_canvas.h"

#include <FL/Fl_Check_Button.H>

namespace {

using vorix_app::app;
using vorix_app::fixture;

class StatusAndHelp : public vorix_app::VorixTest {
  protected:
    std::string scratch = "/tmp/vorix_status_" + std::to_string(getpid());

    void TearDown() override {
        for (const char* name : {".rep", ".sol", ".trace"})
            std::remove((scratch + name).c_str());
        unsetenv("VORIX_TRACE");
        VorixTest::TearDown();
    }
    static std::vector<std::string> lines_of(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// "Saved ..." is about the problem it was said for: opening another one clears it, and so
// does Close.
TEST_F(StatusAndHelp, SavedLineGoesWithTheNextProblem) {
    ASSERT_TRUE(vorix_app::open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    app->menu_notify_proc("Save Solution...");
    app->chooser->pitemfile->set_value(scratch + ".sol");
    app->chooser->ok_notify_proc();
    ASSERT_EQ(app->frame->footer_left(), "Saved " + scratch + ".sol");
    ASSERT_TRUE(vorix_app::open_through_chooser(fixture("stuck_energy_grows.csp")));
    EXPECT_EQ(app->frame->footer_left(), "");
    app->frame->set_footer_left("Saved x");
    app->menu_notify_proc("Close");
    EXPECT_EQ(app->frame->footer_left(), "");
}

// Record switched on with no problem loaded: the report file holds its header line at once.
TEST_F(StatusAndHelp, RecordWithNothingLoadedWritesTheHeaderAtOnce) {
    ASSERT_FALSE(app->network->loaded);
    app->pitemrecord->set_value(0, true);
    app->record_selected();
    app->chooser->pitemfile->set_value(scratch + ".rep");
    app->chooser->ok_notify_proc();
    ASSERT_TRUE(app->recording());
    EXPECT_EQ(lines_of(scratch + ".rep"),
              std::vector<std::string>{"VORIX v1.0 Report File: " + scratch + ".rep"});
}

// Saving: the chooser goes and the footer says "Saving ..." before the work, "Saved ..." after.
TEST_F(StatusAndHelp, SavingSaysSoBeforeAndAfter) {
    ASSERT_TRUE(vorix_app::open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    setenv("VORIX_TRACE", (scratch + ".trace").c_str(), 1);
    app->menu_notify_proc("Save Solution...");
    app->chooser->pitemfile->set_value(scratch + ".sol");
    app->chooser->ok_notify_proc();
    EXPECT_FALSE(app->chooser->fileframe->visible());
    EXPECT_FALSE(app->frame->busy());
    std::vector<std::string> footers;
    for (const std::string& line : lines_of(scratch + ".trace"))
        if (line.rfind("footer-left: ", 0) == 0)
            footers.push_back(line.substr(line.find("| ") + 2));
    EXPECT_EQ(footers, (std::vector<std::string>{"Saving " + scratch + ".sol ...",
                                                 "Saved " + scratch + ".sol"}));
}

// F1 over each read-out of the progress window, over its chart and over the network view
// shows the help topic of what is under the pointer.
TEST_F(StatusAndHelp, F1OverTheReadOutsAndTheViewsShowsTheirHelp) {
    ASSERT_TRUE(vorix_app::open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    struct Place {
        Fl_Widget* widget;
        tk::Frame* window;
        const char* key;
    };
    const Place places[] = {
        {app->progress_window->pitemcycle, app->progress_window->xychartframe, "vorix:Cycle"},
        {app->progress_window->pitemenergy, app->progress_window->xychartframe, "vorix:Energy"},
        {app->progress_window->pitemweights, app->progress_window->xychartframe,
         "vorix:Weight Changes"},
        {app->progress_window->pitemconstraints, app->progress_window->xychartframe,
         "vorix:Constraints Violated"},
        {app->progress_window->chart->xychartcanvas, app->progress_window->xychartframe,
         "vorix:Progress Window"},
        {app->canvas, app->frame, "vorix:Network View"},
    };
    for (const Place& place : places) {
        tk::testing::raise(place.window);
        tk::testing::pump(0.05);
        Fl_Widget* w = place.widget;
        // The middle of the widget in the top-level window's coordinates (a canvas is a
        // window of its own, placed in its parent window).
        int x = w->x() + w->w() / 2, y = w->y() + w->h() / 2;
        for (Fl_Window* inner = w->window(); inner && inner != place.window;
             inner = inner->window()) {
            x += inner->x();
            y += inner->y();
        }
        tk::testing::xtest_key(place.window, x, y, XK_F1);
        const std::string expected = tk::help_lookup(place.key);
        ASSERT_FALSE(expected.empty()) << place.key;
        EXPECT_TRUE(tk::testing::pump_until([&] { return tk::help_shown_text() == expected; }, 5))
            << "F1 did not show " << place.key << " but: " << tk::help_shown_text().substr(0, 40);
        tk::help_window_frame()->hide();
        tk::testing::pump(0.05);
    }
}

// Each purpose of the chooser keeps its own folder: a solution saved elsewhere does not move
// File > Open away from the problems.
TEST_F(StatusAndHelp, ProblemsAndSavedFilesKeepTheirOwnFolders) {
    const std::string problems = TEST_FIXTURES;
    ASSERT_TRUE(vorix_app::open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    ASSERT_EQ(app->chooser->chooser_paths.directory(), problems);
    app->menu_notify_proc("Save Solution...");
    app->chooser->pitemfile->set_value(
        "/tmp/" + std::string(std::strrchr(scratch.c_str(), '/') + 1) + ".sol");
    app->chooser->ok_notify_proc();
    ASSERT_EQ(app->frame->footer_left(), "Saved " + scratch + ".sol");
    app->menu_notify_proc("Open...");
    EXPECT_EQ(app->chooser->pitemdir->value(), problems);
    app->chooser->pitemfile->set_value("stuck_energy_grows.csp"); // a name of the problems' folder
    app->chooser->ok_notify_proc();
    EXPECT_TRUE(app->network->loaded);
    EXPECT_TRUE(vorix_app::notices.empty());
    app->menu_notify_proc("Save Solution...");
    EXPECT_EQ(app->chooser->pitemdir->value(), "/tmp");
    app->chooser->cancel_notify_proc();
}

// A narrow main window keeps every control of its panel in reach: the items and the
// Show/Hide boxes wrap to further rows, and the canvas starts below them.
TEST_F(StatusAndHelp, NarrowMainWindowWrapsItsControls) {
    const int wide_w = app->frame->w(), wide_h = app->frame->h();
    const int one_height = app->panel->h();
    app->frame->set_size(520, wide_h);
    tk::testing::pump(0.1);
    std::vector<Fl_Widget*> controls = {app->file, app->help, app->pitemmodel, app->view,
                                        app->pitemrecord};
    for (int box = 0; box < app->pitemshow->count(); ++box)
        controls.push_back(app->pitemshow->box(box));
    for (Fl_Widget* control : controls) {
        EXPECT_LE(control->x() + control->w(), app->frame->w()) << control->label();
        EXPECT_LE(control->y() + control->h(), app->panel->y() + app->panel->h())
            << control->label();
    }
    EXPECT_GT(app->panel->h(), one_height);
    EXPECT_GE(app->canvas_holder->y(), app->panel->y() + app->panel->h());
    app->frame->set_size(wide_w, wide_h);
    tk::testing::pump(0.1);
    EXPECT_EQ(app->panel->h(), one_height);
}

} // namespace

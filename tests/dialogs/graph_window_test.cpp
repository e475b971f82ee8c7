// The constraint graph window drawn by the X server and read back: the dots and the line of a
// loaded problem, and the plain background once it is released.
#include <gtest/gtest.h>

#include "engine/vorix.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "tests/toolkit/support/gui_testing.h"
#include "windows/application.h"
#include "toolkit/toolkit.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xutil.h>

#include <sstream>

namespace {

// Drives the real constraint graph window and judges it by pixels read back from the X server.
// SetUp fetches the shared application and shows the window; a test then loads a problem from
// text, repaints the canvas and samples points whose colour follows from the layout. TearDown
// releases the problem and hides the window, because the same application object serves the next
// test.
VorixApp* app = nullptr; // the application of these tests

// Four variables of two values; one binary node between variables 0 and 2.
const char* const four_variables = "4 2\n"
                                   "2 0 1\n2 0 1\n2 0 1\n2 0 1\n"
                                   "0 0 0 0\n0 0 0 0 0 0 0 0\n"
                                   "9000 0 0 2 1\n9999\n";

class GraphWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        TK_SKIP_WITHOUT_DISPLAY();
        app = dialog_app();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(tk::testing::show_and_wait(app->graph_window->graphframe));
        tk::testing::raise(app->graph_window->graphframe);
    }
    // GoogleTest runs TearDown even when SetUp skipped or failed, so app can still be null here.
    void TearDown() override {
        if (!app) return;
        if (app->network) app->network->clear_csp();
        if (app->graph_window->graphframe) app->graph_window->graphframe->hide();
    }

    unsigned long pixel(int x, int y) {
        return tk::testing::read_pixel(app->graph_window->graphcanvas, x, y);
    }
};

TEST_F(GraphWindow, IsBuiltAsAskedAndHidden) {
    EXPECT_EQ(app->graph_window->graphframe->title(), "VORIX:Constraint Graph");
    EXPECT_EQ(app->graph_window->graphcanvas->paint_width(), 500);
    EXPECT_EQ(app->graph_window->graphcanvas->paint_height(), 500);
    ASSERT_NE(app->view_style.fonts[6], nullptr);
    // The drawing code and these tests take colours from view_style, so its table must agree with
    // the canvas's colour map in all eight entries.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(app->view_style.graph_colors.pixels[i], app->graph_window->graphcms->pixel(i))
            << i;
    const tk::Rgb aqua = app->graph_window->graphcms->rgb(0);
    EXPECT_EQ(aqua.red, 30);
    EXPECT_EQ(aqua.green, 230);
    EXPECT_EQ(aqua.blue, 250);
}

TEST_F(GraphWindow, LoadedProblemShowsDotsAndTheLineThroughTheCentre) {
    std::istringstream in(four_variables);
    // A result of 1 means the problem was loaded; without it the pixel checks below would say
    // nothing.
    ASSERT_EQ(app->network->read_csp(in, "four variables"), 1);
    app->graph_window->repaint_graphcanvas();

    // Dot boxes at (100, 250), (250, 100), (399, 250), (249, 399), 10 by 10.
    EXPECT_EQ(pixel(104, 252), app->view_style.graph_colors[Colour::black]);
    // The middle of the box at (250, 100). The samples for variables 0 and 2 sit at row 252
    // instead, clear of the red line at row 255 that ends in their dots.
    EXPECT_EQ(pixel(255, 105), app->view_style.graph_colors[Colour::black]);
    EXPECT_EQ(pixel(404, 252), app->view_style.graph_colors[Colour::black]);
    EXPECT_EQ(pixel(254, 404), app->view_style.graph_colors[Colour::black]);
    // The relation 0-2 runs from (105, 255) to (404, 255).
    EXPECT_EQ(pixel(250, 255), app->view_style.graph_colors[Colour::red]);
    EXPECT_EQ(pixel(150, 255), app->view_style.graph_colors[Colour::red]);
    // One row below the line must be white again, which limits its thickness.
    EXPECT_EQ(pixel(250, 256), app->view_style.graph_colors[Colour::white]);
    // Variables 1 and 3 are not joined: the vertical through the centre stays clear.
    EXPECT_EQ(pixel(255, 200), app->view_style.graph_colors[Colour::white]);
    // The legend's line.
    EXPECT_EQ(pixel(120, 55), app->view_style.graph_colors[Colour::red]);
}

TEST_F(GraphWindow, ReleasedProblemLeavesThePlainBackground) {
    std::istringstream in(four_variables);
    ASSERT_EQ(app->network->read_csp(in, "four variables"), 1);
    app->graph_window->repaint_graphcanvas();
    // Proves that the line was really drawn, so the white canvas below is the result of the
    // release and not of a repaint that never happened.
    ASSERT_EQ(pixel(250, 255), app->view_style.graph_colors[Colour::red]);

    app->network->clear_csp();
    app->graph_window->repaint_graphcanvas();
    Fl::flush();
    // Waits until the server has carried out the drawing requests, so the image shows the finished
    // picture. False keeps pending events in the queue.
    XSync(fl_display, False);
    XImage* image = XGetImage(fl_display, fl_xid(app->graph_window->graphcanvas), 0, 0, 500, 500,
                              AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // Counts every pixel that is not white over the full 500 by 500 canvas, so a leftover dot,
    // line or legend anywhere is noticed.
    int other = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x)
            if (XGetPixel(image, x, y) != app->view_style.graph_colors[Colour::white]) ++other;
    XDestroyImage(image);
    EXPECT_EQ(other, 0);
}

TEST_F(GraphWindow, RepaintOfAHiddenWindowDoesNothing) {
    // SetUp has shown the window, so it must be hidden first; the repaint must not bring it back.
    app->graph_window->graphframe->hide();
    app->graph_window->repaint_graphcanvas();
    EXPECT_FALSE(app->graph_window->graphframe->shown());
}

} // namespace

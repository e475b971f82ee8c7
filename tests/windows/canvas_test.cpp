// The main canvas read back from the server: title screen, network view, incremental redraw,
// and picking through the canvas's mouse handler.
#include "vorix_app.h"

#include "constraints/constraint.h"
#include "display/layout.h"
#include "engine/variable.h"

#include <fstream>
#include <string>

namespace {

using vorix_app::app;
using vorix_app::count_pixels;
using vorix_app::fixture;
using vorix_app::open_through_chooser;

// Fixture that turns the view's layout functions into canvas pixels, so a test reads colours and
// aims clicks exactly where the nodes are drawn. The two centre helpers and violated_node() read
// app->network, so a problem has to be open before they are called; the title screen tests do
// without them.
class MainCanvas : public vorix_app::VorixTest {
  protected:
    int width() const { return app->canvas->paint_width(); }
    int height() const { return app->canvas->paint_height(); }

    // Centre of constraint node k (list order) and of label (v, a) as the view lays them out.
    Point constraint_centre(unsigned k) const {
        // The grid is worked out anew from the current paint width and constraint count, so a
        // point kept from before a resize or another load may miss its node.
        const Box box =
            constraint_box(layout_constraint_grid(width(), app->network->num_constraints), k);
        // Integer halving rounds down: a box at left 40 with side 15 gives x 47, still well inside
        // the node.
        return {box.left + box.side / 2, box.top + box.side / 2};
    }
    Point label_centre(unsigned v, unsigned a) const {
        // Variable 0's domain size stands for the whole label area, so the network needs at least
        // one variable.
        const Box box = label_box(layout_label_area(width(), height(), app->network->num_variables,
                                                    app->network->variables[0]->domain_size),
                                  v, a);
        return {box.left + box.side / 2, box.top + box.side / 2};
    }
    unsigned long pixel_at(Point p) const { return tk::testing::read_pixel(app->canvas, p.x, p.y); }

    // The first violated constraint node and its list position; re-initialises the network
    // (new random labels) until one is violated.
    std::pair<Constraint*, unsigned> violated_node() {
        // Bounded, so a network that settles without violations ends in a null result and not in
        // an endless loop.
        for (int tries = 0; tries < 50; ++tries) {
            // A fresh iterator restarts at the head of the list on each try, and k moves in step
            // with it, which makes k the index constraint_centre() expects.
            Islist_iter<Constraint> next(app->network->constraints);
            unsigned k = 0;
            for (Constraint* node = next(); node; node = next(), ++k)
                if (node->state() >= 2) return {node, k};
            app->network->initiate();
        }
        // Position 0 is also a valid one, so callers have to test the pointer before they use k.
        return {nullptr, 0};
    }
};

TEST_F(MainCanvas, TitleScreenWhileNothingIsLoaded) {
    // The text checks below are lower bounds because the amount of ink depends on the font. The
    // first box covers rows 170 to 201, around the baseline at 200.
    app->repaint_canvas();
    // The heading "VORIX Demonstration Program" in blue, on baseline 200 from x 180.
    EXPECT_GT(count_pixels(app->canvas, 180, 170, 300, 32, app->view_style.colors[Colour::blue]),
              50);
    // The instructions in red below "How to get it started:".
    EXPECT_GT(count_pixels(app->canvas, 150, 440, 300, 72, app->view_style.colors[Colour::red]),
              100);
    // The double green frame.
    EXPECT_EQ(tk::testing::read_pixel(app->canvas, 5, 300), app->view_style.colors[Colour::green]);
    EXPECT_EQ(tk::testing::read_pixel(app->canvas, 7, 300), app->view_style.colors[Colour::green]);
    // White between the green columns 5 and 7 tells a double frame from a single thick line.
    EXPECT_EQ(tk::testing::read_pixel(app->canvas, 6, 300), app->view_style.colors[Colour::white]);
}

// The contact line of the about picture, as its drawing script writes it.
std::string about_contact_line() {
    // If the script can't be opened, the first getline fails and the function returns the empty
    // string.
    std::ifstream script(VORIX_SOURCE_DIR "/windows/dialog_bitmaps/make_bitmaps.sh");
    for (std::string line; std::getline(script, line);) {
        const size_t at = line.find("'Contact:");
        // at is the opening quote, so the text starts one further on. With quotes at 10 and 23 the
        // length is 23 - 10 - 1 = 12, which leaves out both quotes.
        if (at != std::string::npos) return line.substr(at + 1, line.find('\'', at + 1) - at - 1);
    }
    return "";
}

// The title screen's address line is the about picture's contact line: the line drawn at
// (200, 260) matches, pixel for pixel, that text drawn in the same font off screen.
TEST_F(MainCanvas, TitleScreenGivesTheAboutPicturesContact) {
    const std::string contact = about_contact_line();
    // An empty result has no '@' either, so this also stops the test when the script or its line
    // was not found.
    ASSERT_NE(contact.find('@'), std::string::npos) << "no contact line in the about picture";
    app->repaint_canvas();
    tk::testing::pump(0.05);
    XFontStruct* font = app->view_style.fonts[0];
    ASSERT_NE(font, nullptr);
    // The 20 spare pixels on the right catch a longer line on the screen: its extra ink would fall
    // where the expected picture is white.
    const int width = XTextWidth(font, contact.c_str(), static_cast<int>(contact.size())) + 20;
    const int height = font->ascent + font->descent;
    Display* display = fl_display;
    const Window canvas_window = fl_xid(app->canvas);
    // The default depth lets the pixmap take the same pixel values as the colours used below.
    Pixmap expected = XCreatePixmap(display, canvas_window, width, height,
                                    DefaultDepth(display, DefaultScreen(display)));
    GC gc = XCreateGC(display, expected, 0, nullptr);
    XSetForeground(display, gc, app->view_style.colors[Colour::white]);
    // A new pixmap has undefined contents, so it is filled before the text goes on; XDrawString
    // paints just the glyph pixels.
    XFillRectangle(display, expected, gc, 0, 0, width, height);
    XSetFont(display, gc, font->fid);
    XSetForeground(display, gc, app->view_style.colors[Colour::black]);
    // The y argument is the baseline; font->ascent puts the top of the font at row 0.
    XDrawString(display, expected, gc, 0, font->ascent, contact.c_str(),
                static_cast<int>(contact.size()));
    XImage* want = XGetImage(display, expected, 0, 0, width, height, AllPlanes, ZPixmap);
    // Starting at 260 - ascent lines up the two baselines: with an ascent of 12 the copy begins at
    // row 248, and the baseline is row 12 in both images. XGetImage needs this area to be on
    // screen.
    XImage* shown = XGetImage(display, canvas_window, 200, 260 - font->ascent, width, height,
                              AllPlanes, ZPixmap);
    ASSERT_NE(want, nullptr);
    ASSERT_NE(shown, nullptr);
    int ink = 0, differ = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Both images are reduced to black or not black, so a mismatch in either direction
            // counts and other colours don't matter.
            const bool want_ink = XGetPixel(want, x, y) == app->view_style.colors[Colour::black];
            ink += want_ink;
            differ += want_ink != (XGetPixel(shown, x, y) == app->view_style.colors[Colour::black]);
        }
    // Without this, two blank images would agree and the test would pass.
    EXPECT_GT(ink, 100);
    EXPECT_EQ(differ, 0) << "the title screen's address line is not \"" << contact << "\"";
    XDestroyImage(want);
    XDestroyImage(shown);
    XFreeGC(display, gc);
    XFreePixmap(display, expected);
}

TEST_F(MainCanvas, ViolatedNodeIsRedUntilACycleTurnsItOff) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    // The search may re-initialise the network, so the repaint has to come after it for the canvas
    // to show the state found.
    auto [node, k] = violated_node();
    ASSERT_NE(node, nullptr);
    app->repaint_canvas();
    EXPECT_EQ(pixel_at(constraint_centre(k)), app->view_style.colors[Colour::red]);
    EXPECT_EQ(count_pixels(app->canvas, 40, 10, 200, 25, app->view_style.colors[Colour::blue]) > 0,
              true); // band title

    // Stops at the first cycle that leaves the node below 2, the same threshold violated_node()
    // uses. There is no repaint here, so the white pixel checked afterwards has to come from
    // step_network() itself.
    for (int cycle = 0; cycle < 200 && node->state() >= 2; ++cycle)
        app->control_bar->step_network();
    ASSERT_LT(node->state(), 2);
    EXPECT_EQ(pixel_at(constraint_centre(k)),
              app->view_style.colors[Colour::white]); // redrawn incrementally
}

TEST_F(MainCanvas, LabelsThatAreOnAreRed) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    app->repaint_canvas();
    for (unsigned v = 0; v < app->network->num_variables; ++v)
        for (unsigned a = 0; a < 2; ++a)
            EXPECT_EQ(pixel_at(label_centre(v, a)), app->network->variables[v]->on(a)
                                                        ? app->view_style.colors[Colour::red]
                                                        : app->view_style.colors[Colour::white])
                << "label " << v << "," << a;
}

TEST_F(MainCanvas, AdjustOverALabelShowsItsLineUntilReleased) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    const Point p = label_centre(2, 1);
    tk::testing::press(app->canvas, 2, p.x, p.y);
    EXPECT_FALSE(app->frame->footer_left().empty());
    tk::testing::release(app->canvas, 2, p.x, p.y);
    EXPECT_EQ(app->frame->footer_left(), "");
}

TEST_F(MainCanvas, AdjustOverAConstraintNodeAtTheBandBorderInspectsIt) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    const Point p = constraint_centre(0);
    tk::testing::press(app->canvas, 2, p.x, p.y);
    // rfind with position 0 matches just at the start, so this is a prefix test.
    EXPECT_EQ(app->frame->footer_left().rfind("Constraint Type:", 0), 0u)
        << app->frame->footer_left();
    tk::testing::release(app->canvas, 2, p.x, p.y);
    EXPECT_EQ(app->frame->footer_left(), "");
}

TEST_F(MainCanvas, SelectOnAConstraintNodeTogglesItsLines) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    app->repaint_canvas();
    const Point start = constraint_centre(0);
    // Other blue, such as the band title, is already on the canvas, so the lines are measured as
    // an increase over this count.
    const int blue_before =
        count_pixels(app->canvas, 0, 0, width(), height(), app->view_style.colors[Colour::blue]);
    tk::testing::press(app->canvas, 1, start.x, start.y);
    // The first call on a new iterator gives the head of the list, the same node as index 0 in
    // constraint_centre().
    Constraint* first = Islist_iter<Constraint>(app->network->constraints)();
    EXPECT_EQ(first->show_connections, 1);
    // Two lines down to the node's labels, in blue, drawn by the full repaint.
    EXPECT_GT(
        count_pixels(app->canvas, 0, 0, width(), height(), app->view_style.colors[Colour::blue]),
        blue_before + 40);
    // SELECT acts on the press, so a second press without a release between them toggles the lines
    // off.
    tk::testing::press(app->canvas, 1, start.x, start.y);
    EXPECT_EQ(first->show_connections, 0);
    // Exact equality shows that the lines are gone and that the other blue drawing came back
    // whole.
    EXPECT_EQ(
        count_pixels(app->canvas, 0, 0, width(), height(), app->view_style.colors[Colour::blue]),
        blue_before);
}

TEST_F(MainCanvas, NothingHappensOnTheTitleScreen) {
    tk::testing::press(app->canvas, 2, 300, 300);
    EXPECT_EQ(app->frame->footer_left(), "");
}

} // namespace

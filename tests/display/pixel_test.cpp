// The network view drawn by a real X server (the private Xvfb of the GUI tests) into a
// pixmap, read back pixel by pixel.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <sstream>

#include "constraints/constraint.h"
#include "display/network_view.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

constexpr int WIDTH = 840;
constexpr int HEIGHT = 600;

// Eight variables of four values; one binary node forbidding (0, 2) with (3, 1). Its circle
// is centred at (425, 55); label (v, a) at (265 + 40 v, 215 + 40 a).
const char* const network_text =
    "8 4\n"
    "4 0 1 2 3\n4 0 1 2 3\n4 0 1 2 3\n4 0 1 2 3\n4 0 1 2 3\n4 0 1 2 3\n4 0 1 2 3\n4 0 1 2 3\n"
    "0 0 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "9000 0 2 3 1\n9999\n";

class NetworkViewPixels : public ::testing::Test {
  protected:
    // One connection for the whole program: the server resets when its last client leaves,
    // and a new connection during the reset is refused.
    static Display* shared_display() {
        static Display* const opened = XOpenDisplay(nullptr);
        return opened;
    }

    Display* display = nullptr;
    Pixmap canvas = 0;
    GC gc = nullptr;
    VORIX net;
    ViewStyle style; // the palette allocated below; names off

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        display = shared_display();
        ASSERT_NE(display, nullptr);
        const int screen = DefaultScreen(display);
        const Window root = RootWindow(display, screen);
        canvas = XCreatePixmap(display, root, WIDTH, HEIGHT, DefaultDepth(display, screen));
        gc = XCreateGC(display, root, 0, nullptr);
        const unsigned short palette[8][3] = {{220, 220, 220}, {255, 0, 0},    {0, 255, 0},
                                              {0, 0, 255},     {250, 130, 80}, {30, 230, 250},
                                              {230, 30, 250},  {0, 0, 0}};
        for (int i = 0; i < 8; ++i) {
            XColor c{};
            c.red = palette[i][0] * 257;
            c.green = palette[i][1] * 257;
            c.blue = palette[i][2] * 257;
            ASSERT_TRUE(XAllocColor(display, DefaultColormap(display, screen), &c));
            style.colors.pixels[i] = c.pixel;
        }
        XSetForeground(display, gc, style.colors[Colour::white]);
        XFillRectangle(display, canvas, gc, 0, 0, WIDTH, HEIGHT);
        XSetForeground(display, gc, style.colors[Colour::black]);

        std::istringstream in(network_text);
        ASSERT_EQ(net.read_csp(in, "pixels"), 1) << net.load_error;
        put_labels({2, 0, 0, 1, 0, 0, 0, 0}); // the binary node is violated
    }

    void TearDown() override {
        if (!display) return;
        XFreeGC(display, gc);
        XFreePixmap(display, canvas);
    }

    // The pixmap as the canvas of the view, its size read from the server.
    Surface whole_canvas() const {
        return Surface{display, canvas, gc, read_canvas_view(display, canvas), style};
    }

    void put_labels(const std::vector<unsigned>& values) {
        for (unsigned v = 0; v < net.num_variables; ++v) {
            net.variables[v]->old_value = net.variables[v]->value;
            net.variables[v]->value = values[v];
        }
        Islist_iter<Constraint> next(net.constraints);
        for (Constraint* c = next(); c; c = next()) {
            c->prev_state() = c->state();
            for (unsigned v = 0; v < net.num_variables; ++v)
                c->update_state(net.variables, v);
        }
    }

    unsigned long pixel_at(int x, int y) {
        XImage* image = XGetImage(display, canvas, 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap);
        const unsigned long pixel = XGetPixel(image, x, y);
        XDestroyImage(image);
        return pixel;
    }
};

TEST_F(NetworkViewPixels, ViolatedNodeAndOnLabelsAreRed) {
    Islist_iter<Constraint> next(net.constraints);
    next()->init_state(net.variables);
    draw_constraint_nodes(net, whole_canvas());
    draw_label_nodes(net, whole_canvas());
    EXPECT_EQ(pixel_at(425, 55), style.colors[Colour::red]);    // the violated node
    EXPECT_EQ(pixel_at(265, 295), style.colors[Colour::red]);   // label (0, 2), on
    EXPECT_EQ(pixel_at(265, 255), style.colors[Colour::white]); // label (0, 1), off: a ring only
    EXPECT_EQ(pixel_at(420, 55), style.colors[Colour::black]); // the node's outline, leftmost point
}

TEST_F(NetworkViewPixels, RedrawAfterACycleWipesWhatWentOff) {
    Islist_iter<Constraint> next(net.constraints);
    next()->init_state(net.variables);
    draw_constraint_nodes(net, whole_canvas());
    draw_label_nodes(net, whole_canvas());
    put_labels({1, 0, 0, 1, 0, 0, 0, 0}); // variable 0 moves from 2 to 1: the node goes off
    draw_changed_constraint_nodes(net, whole_canvas());
    draw_changed_label_nodes(net, whole_canvas());
    EXPECT_EQ(pixel_at(425, 55), style.colors[Colour::white]);
    EXPECT_EQ(pixel_at(265, 295), style.colors[Colour::white]); // label (0, 2)
    EXPECT_EQ(pixel_at(265, 255), style.colors[Colour::red]);   // label (0, 1)
}

// The 100 x 10 network with thousands of nodes: the fitted view used to show no red
// pixel at all. Now the labels that are on and the cells of violated nodes are red.
TEST_F(NetworkViewPixels, LargeNetworkShowsRedInBothBands) {
    std::ostringstream text;
    text << "100 10\n";
    for (int v = 0; v < 100; ++v)
        text << "10 0 1 2 3 4 5 6 7 8 9\n";
    for (int i = 0; i < 1100; ++i)
        text << "0\n";
    for (int i = 0; i < 6000; ++i)
        text << "9000 0 0 1 " << (i % 2 == 0 ? 0 : 1) << "\n"; // the even ones violated
    text << "9999\n";
    VORIX large;
    std::istringstream in(text.str());
    ASSERT_EQ(large.read_csp(in, "large"), 1) << large.load_error;
    for (unsigned v = 0; v < large.num_variables; ++v)
        large.variables[v]->value = 0;
    Islist_iter<Constraint> next(large.constraints);
    for (Constraint* c = next(); c; c = next())
        c->init_state(large.variables);
    draw_constraint_nodes(large, whole_canvas());
    draw_label_nodes(large, whole_canvas());
    XImage* image = XGetImage(display, canvas, 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap);
    int band = 0, labels = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (XGetPixel(image, x, y) == style.colors[Colour::red]) ++(y < 170 ? band : labels);
    XDestroyImage(image);
    EXPECT_GT(band, 1000);      // every cell half violated: half its inside
    EXPECT_GE(labels, 100 * 4); // each variable's label 0: a cell's inside, 2 x 2 at least
}

} // namespace

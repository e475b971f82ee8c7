/*
 * Shows a canvas on a live X display, then reads pixels back and compares recorded events to see
 * what it drew and reported. A shared window fixture paints a red box on grey through the repaint
 * callback and collects canvas events in a vector. Tests create the fixture, show it, and only
 * then draw, click or resize, because no X window exists before that. Without a display the tests
 * skip themselves.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"
#include "toolkit/canvas.h"
#include "toolkit/color_map.h"
#include "toolkit/display.h"
#include "toolkit/frame.h"

#include <FL/x.H>

#include <memory>
#include <vector>

namespace {

using tk::CanvasEvent;
using tk::MouseButton;

// A frame with one canvas: grey background (index 0), red boxes (index 1) drawn by Xlib.
struct CanvasWindow {
    std::unique_ptr<tk::Frame> frame{new tk::Frame(nullptr, "canvas test", 240, 160)};
    tk::ColorMap colors{{{220, 220, 220}, {255, 0, 0}, {0, 255, 0}}};
    tk::Canvas* canvas = new tk::Canvas(*frame);
    int repaints = 0, repaint_w = 0, repaint_h = 0;
    std::vector<CanvasEvent> events;

    // Both callbacks capture this, so the object must stay at one address while the canvas can
    // call them. The tests keep it as a local and never move it.
    CanvasWindow() {
        canvas->set_background(colors.color(0));
        canvas->on_repaint([this](Display* display, Window window, int w, int h) {
            repaints++;
            repaint_w = w;
            repaint_h = h;
            GC gc = XCreateGC(display, window, 0, nullptr);
            // The clear must come before the fill, or it would wipe the box. The box covers x 10
            // to 59 and y 10 to 49, so (30, 30) is red while (150, 100) and (110, 110) stay
            // background.
            XClearWindow(display, window);
            XSetForeground(display, gc, colors.pixel(1));
            XFillRectangle(display, window, gc, 10, 10, 50, 40);
            XFreeGC(display, gc);
        });
        canvas->on_event([this](const CanvasEvent& event) { events.push_back(event); });
    }

    bool show() {
        bool exposed = tk::testing::show_and_wait(frame.get());
        tk::testing::raise(frame.get());
        return exposed;
    }
};

TEST(Canvas, RepaintDrawsWithXlibInTheAllocatedColours) {
    TK_SKIP_WITHOUT_DISPLAY();
    CanvasWindow window;
    ASSERT_TRUE(window.show());
    // The server may send more than one expose, so the count has only a lower bound.
    EXPECT_GE(window.repaints, 1);
    EXPECT_EQ(window.repaint_w, window.canvas->paint_width());
    EXPECT_EQ(window.repaint_h, window.canvas->paint_height());
    EXPECT_EQ(window.canvas->paint_width(), 240);
    EXPECT_EQ(window.canvas->paint_height(), 160);
    EXPECT_EQ(tk::testing::read_pixel(window.canvas, 30, 30), window.colors.pixel(1));
    // XClearWindow clears to the background that FLTK set from the same triple.
    EXPECT_EQ(tk::testing::read_pixel(window.canvas, 150, 100), window.colors.pixel(0));
    // If both colours had been given the same pixel, the two reads above would prove nothing.
    EXPECT_NE(window.colors.pixel(0), window.colors.pixel(1));
}

TEST(Canvas, DrawsOutsideDrawOnlyWhileShown) {
    TK_SKIP_WITHOUT_DISPLAY();
    CanvasWindow window;
    // Zero is X's None: before show there is no window to draw into, and the caller must not draw.
    EXPECT_EQ(window.canvas->begin_drawing(), 0u);
    ASSERT_TRUE(window.show());
    Window xid = window.canvas->begin_drawing();
    ASSERT_EQ(xid, fl_xid(window.canvas));
    GC gc = XCreateGC(fl_display, xid, 0, nullptr);
    // Index 2 is a colour the repaint callback never uses, so finding it at (110, 110) proves that
    // this drawing arrived and not a repaint.
    XSetForeground(fl_display, gc, window.colors.pixel(2));
    XFillRectangle(fl_display, xid, gc, 100, 100, 20, 20);
    XFreeGC(fl_display, gc);
    EXPECT_EQ(tk::testing::read_pixel(window.canvas, 110, 110), window.colors.pixel(2));

    window.canvas->repaint_now(); // clears the incremental drawing again
    EXPECT_EQ(tk::testing::read_pixel(window.canvas, 110, 110), window.colors.pixel(0));
    window.frame->hide();
    EXPECT_EQ(window.canvas->begin_drawing(), 0u);
}

struct ClickCase {
    int x_button;       // X button number
    MouseButton button; // what the canvas reports
    int x, y;
};

class CanvasClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(CanvasClick, PressAndReleaseReachTheEventProcedure) {
    TK_SKIP_WITHOUT_DISPLAY();
    CanvasWindow window;
    ASSERT_TRUE(window.show());
    const ClickCase& c = GetParam();
    // The release lands 3 right of and 2 below the press, so a canvas that repeated the press
    // position would fail: a press at (20, 30) must be released at (23, 32).
    tk::testing::xtest_button(window.canvas, c.x_button, c.x, c.y, true);
    tk::testing::xtest_button(window.canvas, c.x_button, c.x + 3, c.y + 2, false);
    // The clicks travel through the X server and arrive later, so the loop has to run until both
    // are in.
    ASSERT_TRUE(tk::testing::pump_until([&] { return window.events.size() >= 2; }));
    // The wait accepts two or more events; this demands exactly two, which also makes the indexing
    // below valid.
    ASSERT_EQ(window.events.size(), 2u);
    EXPECT_EQ(window.events[0].kind, CanvasEvent::press);
    EXPECT_EQ(window.events[0].button, c.button);
    EXPECT_EQ(window.events[0].x, c.x);
    EXPECT_EQ(window.events[0].y, c.y);
    EXPECT_EQ(window.events[1].kind, CanvasEvent::release);
    EXPECT_EQ(window.events[1].button, c.button);
    EXPECT_EQ(window.events[1].x, c.x + 3);
    EXPECT_EQ(window.events[1].y, c.y + 2);
}

// The furthest release, (203, 152), still lies inside the 240 by 160 canvas.
INSTANTIATE_TEST_SUITE_P(Buttons, CanvasClick,
                         ::testing::Values(ClickCase{1, MouseButton::select, 20, 30},
                                           ClickCase{2, MouseButton::adjust, 120, 80},
                                           ClickCase{3, MouseButton::menu, 200, 150}));

TEST(Canvas, ResizeOfTheFrameResizesThePaintWindowAndTellsTheEventProcedure) {
    TK_SKIP_WITHOUT_DISPLAY();
    CanvasWindow window;
    ASSERT_TRUE(window.show());
    window.frame->set_size(320, 200);
    tk::testing::pump(0.1);
    // Calling back() on an empty vector is undefined, hence the assert. Only the last event
    // counts, so earlier ones do not matter.
    ASSERT_FALSE(window.events.empty());
    EXPECT_EQ(window.events.back().kind, CanvasEvent::resize);
    EXPECT_EQ(window.canvas->paint_width(), 320);
    EXPECT_EQ(window.canvas->paint_height(), 200);
    EXPECT_EQ(window.repaint_w, 320);
}

TEST(Canvas, ScreenDepthIsTheDefaultScreensDepth) {
    TK_SKIP_WITHOUT_DISPLAY();
    EXPECT_EQ(tk::screen_depth(), DefaultDepth(tk::open_display(), DefaultScreen(fl_display)));
}

} // namespace

// Zoom levels and scroll offsets of a canvas, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "display/viewport.h"

namespace {

const int BAR = 16;

Viewport viewport_of(int width, int height) {
    Viewport v(BAR);
    v.set_area(width, height);
    return v;
}

std::array<int, 6> fields(const CanvasView& v) {
    return {v.width, v.height, v.left, v.top, v.visible_width, v.visible_height};
}

TEST(Viewport, FitsTheWindowAtFirst) {
    EXPECT_EQ(fields(viewport_of(850, 628).view()), (std::array<int, 6>{850, 628, 0, 0, 850, 628}));
}

// Each level: the virtual canvas is the area times the factor; the window, less the bars,
// shows part of it. The largest factor is at least 8.
TEST(Viewport, ZoomInStepsUpToAtLeastEightTimesTheWindow) {
    Viewport vp = viewport_of(850, 628);
    EXPECT_FALSE(vp.can_zoom_out());
    int steps = 0;
    while (vp.zoom_in()) {
        ++steps;
        const CanvasView v = vp.view();
        SCOPED_TRACE(vp.zoom());
        EXPECT_EQ(v.width, static_cast<int>(850 * vp.zoom()));
        EXPECT_EQ(v.height, static_cast<int>(628 * vp.zoom()));
        EXPECT_EQ(v.visible_width, 850 - BAR);
        EXPECT_EQ(v.visible_height, 628 - BAR);
        EXPECT_TRUE(vp.bars_shown());
    }
    EXPECT_EQ(steps, Viewport::level_count - 1);
    EXPECT_GE(vp.zoom(), 8.0);
    EXPECT_FALSE(vp.can_zoom_in());
    while (vp.zoom_out())
        --steps;
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(vp.zoom(), 1.0);
    EXPECT_FALSE(vp.bars_shown());
    EXPECT_EQ(vp.view().left, 0);
}

// The menu's zoom keeps the middle of the visible part across and its top edge.
TEST(Viewport, MenuZoomKeepsTheMiddleAcrossAndTheTop) {
    Viewport vp = viewport_of(800, 600);
    ASSERT_TRUE(vp.zoom_in()); // 1.5: 1200 x 900, the window shows 784 x 584
    const CanvasView v = vp.view();
    EXPECT_EQ(v.left, 600 - 392); // the middle, x 400 at zoom 1, is now 600
    EXPECT_EQ(v.top, 0);
    ASSERT_TRUE(vp.zoom_in()); // 2: 1600 x 1200
    EXPECT_EQ(vp.view().left + 392, 800);
}

struct ZoomAboutCase {
    int start_level, steps, x, y;
};

class ZoomAbout : public ::testing::TestWithParam<ZoomAboutCase> {};

// Ctrl and the wheel: the point of the virtual canvas under the pointer stays under it, in
// proportion to the new size (to a pixel), unless the canvas's edge stops the scroll.
TEST_P(ZoomAbout, KeepsThePointUnderThePointer) {
    const ZoomAboutCase& c = GetParam();
    Viewport vp = viewport_of(800, 600);
    for (int i = 0; i < c.start_level; ++i)
        vp.zoom_in();
    vp.scroll_by(137, 71);
    const CanvasView before = vp.view();
    ASSERT_TRUE(vp.zoom_about(c.steps, c.x, c.y));
    const CanvasView after = vp.view();
    const double ratio = static_cast<double>(after.width) / before.width;
    const double under_x = (before.left + c.x) * ratio, under_y = (before.top + c.y) * ratio;
    const int max_left = after.width - after.visible_width;
    const int max_top = after.height - after.visible_height;
    if (under_x - c.x >= 0 && under_x - c.x <= max_left) {
        EXPECT_NEAR(after.left + c.x, under_x, 1.0);
    }
    if (under_y - c.y >= 0 && under_y - c.y <= max_top) {
        EXPECT_NEAR(after.top + c.y, under_y, 1.0);
    }
    EXPECT_GE(after.left, 0);
    EXPECT_GE(after.top, 0);
    EXPECT_LE(after.left, std::max(max_left, 0));
    EXPECT_LE(after.top, std::max(max_top, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Pointers, ZoomAbout,
    ::testing::Values(ZoomAboutCase{0, 1, 400, 300}, ZoomAboutCase{0, 3, 10, 500},
                      ZoomAboutCase{2, 1, 700, 20}, ZoomAboutCase{3, -1, 250, 250},
                      ZoomAboutCase{4, -2, 783, 583}, ZoomAboutCase{1, 10, 0, 0}));

TEST(Viewport, ZoomingOutToOneShowsTheWholeCanvasAgain) {
    Viewport vp = viewport_of(800, 600);
    vp.zoom_about(3, 500, 400);
    EXPECT_TRUE(vp.zoom_about(-3, 100, 100));
    const CanvasView v = vp.view();
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.top, 0);
    EXPECT_EQ(v.width, 800);
    EXPECT_FALSE(vp.zoom_about(-1, 100, 100)); // nothing below 1
}

TEST(Viewport, ScrollStaysOnTheCanvas) {
    Viewport vp = viewport_of(800, 600);
    EXPECT_FALSE(vp.scroll_by(50, 50)); // nothing to scroll at zoom 1
    vp.zoom_in();
    vp.zoom_in(); // 1600 x 1200 seen through 784 x 584
    EXPECT_TRUE(vp.scroll_to(-20, 100000));
    EXPECT_EQ(vp.view().left, 0);
    EXPECT_EQ(vp.view().top, 1200 - 584);
    EXPECT_TRUE(vp.scroll_to(100000, 0));
    EXPECT_EQ(vp.view().left, 1600 - 784);
    EXPECT_FALSE(vp.scroll_by(1, 0));
    vp.fit();
    EXPECT_EQ(vp.view().left, 0);
    EXPECT_EQ(vp.zoom(), 1.0);
}

TEST(Viewport, ResizingKeepsThePositionInProportion) {
    Viewport vp = viewport_of(800, 600);
    vp.zoom_in();
    vp.zoom_in(); // 1600 x 1200
    vp.scroll_to(400, 300);
    vp.set_area(1000, 700); // 2000 x 1400
    EXPECT_EQ(vp.view().left, 500);
    EXPECT_EQ(vp.view().top, 350);
    EXPECT_EQ(vp.zoom(), 2.0);
}

// X coordinates are 16 bits: a huge window zooms only as far as the virtual canvas fits.
TEST(Viewport, VirtualCanvasStaysWithinSixteenBitCoordinates) {
    Viewport vp = viewport_of(5000, 600);
    while (vp.zoom_in()) {
    }
    EXPECT_LE(vp.view().width, Viewport::max_side);
    EXPECT_EQ(vp.zoom(), 6.0);
    vp.set_area(6000, 600); // 6 x 6000 no longer fits: one level down
    EXPECT_EQ(vp.zoom(), 4.0);
}

struct ShowsCase {
    int x1, y1, x2, y2;
    bool shown;
};

class ViewShows : public ::testing::TestWithParam<ShowsCase> {};

// A view of 100 x 50 from (200, 300): both corners of a rectangle count.
TEST_P(ViewShows, RectanglesMeetingTheVisiblePart) {
    const CanvasView view{1000, 1000, 200, 300, 100, 50};
    const ShowsCase& c = GetParam();
    EXPECT_EQ(view.shows(c.x1, c.y1, c.x2, c.y2), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ViewShows,
    ::testing::Values(ShowsCase{190, 290, 200, 300, true}, ShowsCase{190, 290, 199, 300, false},
                      ShowsCase{299, 349, 310, 360, true}, ShowsCase{300, 320, 310, 330, false},
                      ShowsCase{250, 349, 260, 360, true}, ShowsCase{250, 350, 260, 360, false},
                      ShowsCase{0, 0, 1000, 1000, true},   // across it
                      ShowsCase{400, 310, 100, 320, true}, // either order
                      ShowsCase{210, 0, 220, 299, false}));

} // namespace

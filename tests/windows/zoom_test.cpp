// Zoom and scroll through the real windows: the View menu, Ctrl and the mouse wheel (real
// X input), the scroll bars, picking and the redraw after a cycle on a zoomed view, and the
// constraint graph window, read back from the server.
#include "vorix_app.h"

#include <FL/Fl_Scrollbar.H>
#include <algorithm>
#include <vector>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "constraints/constraint.h"
#include "display/graph_layout.h"
#include "display/layout.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "toolkit/scrolled_canvas.h"

namespace {

using vorix_app::app;
using vorix_app::fixture;
using vorix_app::open_through_chooser;

const int WHEEL_UP = 4, WHEEL_DOWN = 5; // X buttons of the mouse wheel

// Turns the wheel over a window through XTest, with Ctrl or Shift held if asked.
void turn_wheel(Fl_Window* window, int button, int x, int y, KeySym held = 0) {
    const KeyCode key = held ? XKeysymToKeycode(fl_display, held) : 0;
    if (key) XTestFakeKeyEvent(fl_display, key, True, CurrentTime);
    tk::testing::xtest_click(window, button, x, y);
    if (key) XTestFakeKeyEvent(fl_display, key, False, CurrentTime);
    XSync(fl_display, False);
    tk::testing::pump(0.1);
}

class Zoom : public vorix_app::VorixTest {
  protected:
    void SetUp() override {
        VorixTest::SetUp();
        app->view_selected("Fit to Window");
        tk::testing::pump(0.05);
    }

    int area_width() const { return app->canvas_holder->area_width(); }
    int area_height() const { return app->canvas_holder->area_height(); }

    // Where the window shows the middle of a box laid out on the view's virtual canvas.
    static Point on_window(const Box& box, const CanvasView& view) {
        return {box.left + box.side / 2 - view.left, box.top + box.side / 2 - view.top};
    }
    // The view's layout: the fitted picture, magnified by the zoom.
    Point constraint_on_window(unsigned k) {
        const CanvasView view = app->main_canvas_view();
        return on_window(constraint_box(network_grid(*app->network, virtual_size(view)), k), view);
    }
    Point label_on_window(unsigned v, unsigned a) {
        const CanvasView view = app->main_canvas_view();
        return on_window(label_box(network_label_area(*app->network, virtual_size(view)), v, a),
                         view);
    }
    unsigned long pixel_at(Point p) { return tk::testing::read_pixel(app->canvas, p.x, p.y); }

    // Some violated node and its list position, after as many fresh starts as it takes.
    static std::pair<Constraint*, unsigned> violated_node() {
        for (int start = 0; start < 50; ++start, app->network->initiate()) {
            std::vector<Constraint*> list;
            Islist_iter<Constraint> next(app->network->constraints);
            while (Constraint* node = next())
                list.push_back(node);
            const auto hit = std::find_if(list.begin(), list.end(), [](const Constraint* node) {
                return node->state() >= 2;
            });
            if (hit != list.end()) return {*hit, static_cast<unsigned>(hit - list.begin())};
        }
        return {nullptr, 0};
    }
};

TEST_F(Zoom, ViewMenuStepsTheZoomAndFitToWindowUndoesIt) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    const int width = area_width(), height = area_height();
    EXPECT_EQ(app->canvas->paint_width(), width); // fitted: the canvas fills its area
    EXPECT_EQ(app->frame->footer_right(), "");

    app->view->choose("Zoom In");
    tk::testing::pump(0.05);
    EXPECT_EQ(app->frame->footer_right(), "Zoom: 1.5x");
    EXPECT_TRUE(app->canvas_holder->bars_shown());
    EXPECT_EQ(app->canvas->paint_width(), width - tk::ScrolledCanvas::bar_size);
    EXPECT_EQ(app->canvas->paint_height(), height - tk::ScrolledCanvas::bar_size);
    EXPECT_EQ(app->main_canvas_view().width, static_cast<int>(width * 1.5));

    for (int i = 0; i < 10; ++i)
        app->view->choose("Zoom In");
    EXPECT_EQ(app->frame->footer_right(), "Zoom: 8x");
    EXPECT_EQ(app->main_canvas_view().width, width * 8);
    app->view->choose("Zoom Out");
    EXPECT_EQ(app->frame->footer_right(), "Zoom: 6x");

    app->view->choose("Fit to Window");
    tk::testing::pump(0.05);
    EXPECT_EQ(app->frame->footer_right(), "");
    EXPECT_FALSE(app->canvas_holder->bars_shown());
    EXPECT_EQ(app->canvas->paint_width(), width);
    const CanvasView view = app->main_canvas_view();
    EXPECT_EQ(view.width, width);
    EXPECT_EQ(view.left, 0);
}

TEST_F(Zoom, ViewMenuHasSpotHelp) {
    EXPECT_EQ(app->view->help_key(), "vorix:View Menu");
    EXPECT_NE(tk::help_lookup("vorix:View Menu").find("Fit to Window"), std::string::npos);
    EXPECT_NE(tk::help_lookup("vorix:Zoom and Scroll").find("Ctrl + wheel"), std::string::npos);
}

// Nodes are painted where the zoomed layout puts them, less the scroll offset, and the redraw
// after a cycle paints them there too.
TEST_F(Zoom, NodesArePaintedWhereTheZoomedLayoutPutsThem) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    app->view->choose("Zoom In");
    app->view->choose("Zoom In"); // 2x, the middle kept: the grid and the clusters in sight
    auto [node, k] = violated_node();
    ASSERT_NE(node, nullptr);
    app->repaint_canvas();
    EXPECT_EQ(pixel_at(constraint_on_window(k)), app->view_style.colors[Colour::red]);
    for (unsigned v = 0; v < app->network->num_variables; ++v)
        for (unsigned a = 0; a < 2; ++a)
            EXPECT_EQ(pixel_at(label_on_window(v, a)), app->network->variables[v]->on(a)
                                                           ? app->view_style.colors[Colour::red]
                                                           : app->view_style.colors[Colour::white])
                << "label " << v << "," << a;

    for (int cycle = 0; cycle < 200 && node->state() >= 2; ++cycle)
        app->control_bar->step_network();
    ASSERT_LT(node->state(), 2);
    EXPECT_EQ(pixel_at(constraint_on_window(k)),
              app->view_style.colors[Colour::white]); // redrawn incrementally
}

// Ctrl and the wheel zoom about the pointer: the label or the constraint node under it stays
// under it, the whole picture being magnified.
TEST_F(Zoom, CtrlAndTheWheelKeepTheNodeUnderThePointer) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    const Point label = label_on_window(2, 1);
    turn_wheel(app->canvas, WHEEL_UP, label.x, label.y, XK_Control_L);
    ASSERT_EQ(app->main_view.zoom(), 1.5);
    EXPECT_EQ(app->frame->footer_right(), "Zoom: 1.5x");
    for (int turn = 0; turn < 2; ++turn) {
        const Point now = label_on_window(2, 1);
        EXPECT_NEAR(now.x, label.x, 1) << "turn " << turn;
        EXPECT_NEAR(now.y, label.y, 1) << "turn " << turn;
        turn_wheel(app->canvas, WHEEL_UP, label.x, label.y, XK_Control_L);
    }
    EXPECT_EQ(app->main_view.zoom(), 3.0);

    // The constraint band, magnified too, brought into sight.
    const CanvasView view = app->main_canvas_view();
    const Box box = constraint_box(network_grid(*app->network, virtual_size(view)), 1);
    app->scroll_main_view(box.left - view.visible_width / 2, box.top - view.visible_height / 2);
    const Point node = constraint_on_window(1);
    turn_wheel(app->canvas, WHEEL_DOWN, node.x, node.y, XK_Control_L);
    EXPECT_EQ(app->main_view.zoom(), 2.0);
    const Point after = constraint_on_window(1);
    EXPECT_NEAR(after.x, node.x, 1);
    // (near the top of the picture the scroll range may stop it from staying)
    if (app->main_canvas_view().top > 0) {
        EXPECT_NEAR(after.y, node.y, 1);
    }

    turn_wheel(app->canvas, WHEEL_DOWN, node.x, node.y, XK_Control_L);
    turn_wheel(app->canvas, WHEEL_DOWN, node.x, node.y, XK_Control_L);
    EXPECT_EQ(app->main_view.zoom(), 1.0);
    EXPECT_FALSE(app->canvas_holder->bars_shown());
}

// queens8's 728 constraint nodes fill 10 rows of the fitted window; a zoom used to lay them
// out again in fewer rows, so the node under the pointer changed. Now the grid keeps its rows
// and the node stays under the pointer, level after level, in and out.
TEST_F(Zoom, CtrlAndTheWheelKeepAConstraintNodeOfALargeGrid) {
    ASSERT_TRUE(open_through_chooser(std::string(VORIX_SOURCE_DIR) + "/CSPFiles/queens8.csp"));
    const unsigned k = 365; // a node of a middle column, mid-way down
    const Point node = constraint_on_window(k);
    const unsigned rows = network_grid(*app->network, virtual_size(app->main_canvas_view())).rows;
    for (const int button : {WHEEL_UP, WHEEL_UP, WHEEL_UP, WHEEL_DOWN, WHEEL_DOWN}) {
        turn_wheel(app->canvas, button, node.x, node.y, XK_Control_L);
        SCOPED_TRACE("zoom " + std::to_string(app->main_view.zoom()));
        const Point now = constraint_on_window(k);
        EXPECT_NEAR(now.x, node.x, 2);
        EXPECT_NEAR(now.y, node.y, 2);
        EXPECT_EQ(network_grid(*app->network, virtual_size(app->main_canvas_view())).rows, rows);
    }
    EXPECT_EQ(app->main_view.zoom(), 1.5);
}

// Ctrl and plus (or '=', or the keypad's plus), minus and 0 zoom from the keyboard.
TEST_F(Zoom, CtrlPlusMinusAndZeroZoomFromTheKeyboard) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    tk::testing::raise(app->frame);
    const int x = app->canvas_holder->x() + 200, y = app->canvas_holder->y() + 200;
    tk::testing::xtest_chord(app->frame, x, y, XK_Control_L, XK_equal);
    ASSERT_TRUE(tk::testing::pump_until([] { return app->main_view.zoom() == 1.5; }, 5))
        << "Ctrl+= did not zoom in";
    tk::testing::xtest_chord(app->frame, x, y, XK_Control_L, XK_KP_Add);
    ASSERT_TRUE(tk::testing::pump_until([] { return app->main_view.zoom() == 2.0; }, 5))
        << "Ctrl+keypad plus did not zoom in";
    tk::testing::xtest_chord(app->frame, x, y, XK_Control_L, XK_minus);
    ASSERT_TRUE(tk::testing::pump_until([] { return app->main_view.zoom() == 1.5; }, 5))
        << "Ctrl+minus did not zoom out";
    tk::testing::xtest_chord(app->frame, x, y, XK_Control_L, XK_0);
    ASSERT_TRUE(tk::testing::pump_until([] { return app->main_view.zoom() == 1.0; }, 5))
        << "Ctrl+0 did not fit the view";
    EXPECT_FALSE(app->canvas_holder->bars_shown());
}

TEST_F(Zoom, TheWheelAndTheBarsScroll) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    app->view->choose("Zoom In");
    app->view->choose("Zoom In"); // 2x
    const CanvasView start = app->main_canvas_view();
    turn_wheel(app->canvas, WHEEL_DOWN, 100, 100);
    EXPECT_EQ(app->main_canvas_view().top, start.top + 40);
    EXPECT_EQ(app->canvas_holder->vertical_bar()->value(), start.top + 40);
    turn_wheel(app->canvas, WHEEL_UP, 100, 100, XK_Shift_L);
    EXPECT_EQ(app->main_canvas_view().left, start.left - 40);
    EXPECT_EQ(app->canvas_holder->horizontal_bar()->value(), start.left - 40);

    // Dragging the bar: the view follows and the label clusters move with it.
    const Point before = label_on_window(0, 0);
    app->canvas_holder->horizontal_bar()->value(start.left - 100);
    app->canvas_holder->horizontal_bar()->do_callback();
    EXPECT_EQ(app->main_canvas_view().left, start.left - 100);
    const Point after = label_on_window(0, 0);
    EXPECT_EQ(after.x, before.x + 60);
    EXPECT_EQ(pixel_at(after), app->network->variables[0]->on(0)
                                   ? app->view_style.colors[Colour::red]
                                   : app->view_style.colors[Colour::white]);
}

// Picking through the canvas's mouse handler on a zoomed, scrolled view.
TEST_F(Zoom, PickingWorksOnAZoomedView) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    app->view->choose("Zoom In");
    app->view->choose("Zoom In");
    app->view->choose("Zoom In"); // 3x
    app->scroll_main_view(app->main_canvas_view().left + 30, 20);
    const Point label = label_on_window(2, 1);
    tk::testing::press(app->canvas, 2, label.x, label.y);
    const Variable& var = *app->network->variables[2];
    const std::string expected = "Total Input:" + std::to_string(var.input[1]) +
                                 "   State:" + (var.on(1) ? "ON" : "OFF") +
                                 "   Firings:" + std::to_string(var.firings[1]) + " ";
    EXPECT_EQ(app->frame->footer_left(), expected);
    tk::testing::release(app->canvas, 2, label.x, label.y);
    EXPECT_EQ(app->frame->footer_left(), "");

    // SELECT on constraint node 0 shows its lines, over the zoomed picture.
    const Point node = constraint_on_window(0);
    ASSERT_GE(node.x, 0);
    ASSERT_LT(node.x, app->canvas->paint_width());
    tk::testing::press(app->canvas, 1, node.x, node.y);
    Constraint* first = Islist_iter<Constraint>(app->network->constraints)();
    EXPECT_EQ(first->show_connections, 1);
    EXPECT_GT(vorix_app::count_pixels(app->canvas, 0, 0, app->canvas->paint_width(),
                                      app->canvas->paint_height(),
                                      app->view_style.colors[Colour::blue]),
              100);
    tk::testing::press(app->canvas, 1, node.x, node.y);
    EXPECT_EQ(first->show_connections, 0);
}

class GraphZoom : public Zoom {
  protected:
    void SetUp() override {
        Zoom::SetUp();
        app->graph_window->graphframe->show();
        tk::testing::wait_for_expose(app->graph_window->graphframe);
        tk::testing::raise(app->graph_window->graphframe);
    }
    void TearDown() override {
        app->graph_window->graphframe->set_size(500, 500);
        app->graph_window->graphframe->hide();
        Zoom::TearDown();
    }
    // Whether the dot of variable i is painted where the view shows it: black in its box, but
    // for the red lines that leave its centre.
    bool dot_shown(unsigned i) {
        const CanvasView view = app->graph_window->graph_canvas_view();
        const GraphCircle circle = graph_circle(view.width, view.height, 8);
        const Point dot = graph_dot(circle, i);
        const int black = vorix_app::count_pixels(app->graph_window->graphcanvas, dot.x - view.left,
                                                  dot.y - view.top, 10, 10,
                                                  app->view_style.graph_colors[Colour::black]);
        return black >= 30;
    }
};

// A wide window: the circle fits its height, so the dots at the top and the bottom are seen.
TEST_F(GraphZoom, CircleFitsAWideWindow) {
    ASSERT_TRUE(open_through_chooser(std::string(VORIX_SOURCE_DIR) + "/CSPFiles/queens8.csp"));
    app->graph_window->graphframe->set_size(900, 360);
    tk::testing::pump(0.2);
    app->graph_window->repaint_graphcanvas();
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_TRUE(dot_shown(i)) << "variable " << i;
}

TEST_F(GraphZoom, CtrlAndTheWheelZoomTheGraph) {
    ASSERT_TRUE(open_through_chooser(std::string(VORIX_SOURCE_DIR) + "/CSPFiles/queens8.csp"));
    app->graph_window->repaint_graphcanvas();
    turn_wheel(app->graph_window->graphcanvas, WHEEL_UP, 250, 250, XK_Control_L);
    turn_wheel(app->graph_window->graphcanvas, WHEEL_UP, 250, 250, XK_Control_L);
    EXPECT_EQ(app->graph_window->graph_view.zoom(), 2.0);
    EXPECT_TRUE(app->graph_window->graph_holder->bars_shown());
    EXPECT_EQ(app->graph_window->graph_canvas_view().width,
              2 * app->graph_window->graph_holder->area_width());
    // Variable 0 sits at 9 o'clock: scrolled to the left edge and half way down, it is seen.
    const CanvasView view = app->graph_window->graph_canvas_view();
    app->graph_window->scroll_graph_view(0, (view.height - view.visible_height) / 2);
    EXPECT_TRUE(dot_shown(0));
    EXPECT_EQ(app->main_view.zoom(), 1.0); // the network view keeps its own zoom
}

} // namespace

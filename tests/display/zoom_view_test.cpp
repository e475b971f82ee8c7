// The network view and the constraint graph on a zoomed, scrolled view: the picture of the
// window at zoom 1 magnified (spacing, circles and pick areas alike), every call moved by the
// scroll offset, and nothing sent for what is out of sight. Checked against the whole
// magnified picture drawn on a canvas of the virtual size.
#include <fstream>
#include <set>
#include <sstream>

#include "display_fixture.h"

#include "display/constraint_graph.h"
#include "display/layout.h"
#include "display/network_view.h"
#include "display/picking.h"
#include "display/viewport.h"

namespace {

using Calls = std::vector<std::string>;

// A recorded call split into its name, its numbers and (for strings) its text.
struct Call {
    std::string name;
    std::vector<int> numbers;
    std::string text;
};

Call parse(const std::string& line) {
    std::istringstream in(line);
    Call call;
    in >> call.name;
    const int count = call.name == "XDrawString" ? 2 : call.name == "XDrawLine" ? 4 : 6;
    for (int i = 0; i < count; ++i) {
        int n = 0;
        in >> n;
        call.numbers.push_back(n);
    }
    std::getline(in, call.text);
    return call;
}

std::string format(const Call& call) {
    std::string line = call.name;
    for (int n : call.numbers)
        line += " " + std::to_string(n);
    return line + call.text;
}

bool is_drawing(const std::string& line) {
    return line.rfind("XFillArc", 0) == 0 || line.rfind("XDrawArc", 0) == 0 ||
           line.rfind("XDrawLine", 0) == 0;
}

// The drawing calls (arcs and lines), each with the foreground it is drawn in.
Calls drawing_with_colour(const Calls& calls) {
    Calls out;
    std::string colour = "none";
    for (const std::string& line : calls) {
        if (line.rfind("XSetForeground ", 0) == 0) colour = line.substr(15);
        if (is_drawing(line)) out.push_back(colour + " | " + line);
    }
    return out;
}

// Whether a drawing call of the virtual canvas meets the view's visible part.
bool seen(const Call& call, const CanvasView& view) {
    const std::vector<int>& n = call.numbers;
    if (call.name == "XDrawLine") return view.shows(n[0], n[1], n[2], n[3]);
    return view.shows(n[0], n[1], n[0] + n[2], n[1] + n[3]);
}

// The calls of a whole virtual canvas as the view sends them: what it can see, moved by its
// scroll offset, each with its colour.
Calls as_seen_through(const Calls& whole, const CanvasView& view) {
    Calls out;
    for (const std::string& entry : drawing_with_colour(whole)) {
        const size_t bar = entry.find(" | ");
        Call call = parse(entry.substr(bar + 3));
        if (!seen(call, view)) continue;
        for (size_t i = 0; i < call.numbers.size() && i < 4; ++i)
            if (call.name == "XDrawLine" || i < 2)
                call.numbers[i] -= i % 2 == 0 ? view.left : view.top;
        out.push_back(entry.substr(0, bar + 3) + format(call));
    }
    return out;
}

// A viewport of a canvas area at a zoom level, scrolled to fractions of its range.
CanvasView zoomed_view(int width, int height, int level, double across, double down) {
    Viewport viewport(16);
    viewport.set_area(width, height);
    viewport.zoom_about(level, 0, 0);
    const CanvasView v = viewport.view();
    viewport.scroll_to(static_cast<int>(across * (v.width - v.visible_width)),
                       static_cast<int>(down * (v.height - v.visible_height)));
    return viewport.view();
}

class ZoomedView : public DisplayTest {
  protected:
    void load_file(const std::string& name) {
        std::ifstream in(std::string(VORIX_SOURCE_DIR) + "/CSPFiles/" + name);
        ASSERT_TRUE(in.good()) << name;
        ASSERT_EQ(net.read_csp(in, name.c_str()), 1) << net.load_error;
    }

    // queens8 with every label's variable on value v % 8 and every fifth node's lines shown.
    void load_queens8() {
        load_file("queens8.csp");
        set_values({0, 2, 4, 6, 1, 3, 5, 5});
        std::vector<Constraint*> list = nodes();
        for (size_t k = 0; k < list.size(); k += 5)
            list[k]->show_connections = 1;
    }

    // What the drawing sends for the whole magnified picture, on a canvas of the view's
    // virtual size.
    Calls whole_canvas_calls(const CanvasView& view) {
        CanvasView whole = CanvasView::whole(view.width, view.height);
        whole.zoom = view.zoom;
        xlib_recorder::calls.clear();
        const Surface all{display, DRAWABLE, gc, whole, style};
        draw_constraint_nodes(net, all);
        draw_label_nodes(net, all);
        return xlib_recorder::calls;
    }

    Calls view_calls(const CanvasView& view) {
        xlib_recorder::calls.clear();
        const Surface surface{display, DRAWABLE, gc, view, style};
        draw_constraint_nodes(net, surface);
        draw_label_nodes(net, surface);
        return xlib_recorder::calls;
    }
};

struct ViewCase {
    const char* name;
    int level;
    double across, down; // scroll position, fractions of the range
};

class ZoomedLayout : public ZoomedView, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ZoomedLayout, IsTheMagnifiedPictureSeenThroughTheWindow) {
    const ViewCase& c = GetParam();
    load_queens8();
    const CanvasView view = zoomed_view(840, 600, c.level, c.across, c.down);
    ASSERT_EQ(view.width, static_cast<int>(840 * Viewport::levels[c.level]));

    const Calls whole = whole_canvas_calls(view);
    const Calls seen_calls = drawing_with_colour(view_calls(view));
    const Calls expected = as_seen_through(whole, view);
    EXPECT_EQ(seen_calls.size(), expected.size());
    for (size_t i = 0; i < seen_calls.size() && i < expected.size(); ++i)
        ASSERT_EQ(seen_calls[i], expected[i]) << "call " << i;
    // The scale factors are those of the window at zoom 1; the picture is magnified.
    const CanvasSize size = virtual_size(view);
    EXPECT_EQ(size.width, 840);
    EXPECT_DOUBLE_EQ(size.magnify, Viewport::levels[c.level]);
    EXPECT_DOUBLE_EQ(network_grid(net, size).zoom_x,
                     layout_constraint_grid(840, net.num_constraints).zoom_x);
    EXPECT_DOUBLE_EQ(
        network_label_area(net, size).zoom_y,
        layout_label_area(840, 600, net.num_variables, net.variables[0]->domain_size).zoom_y);
}

// A zoom enlarges the network: every node's box and every distance between nodes grows by the
// zoom factor (within a pixel of truncation), so a node keeps its place in the picture.
TEST_P(ZoomedLayout, EnlargesEveryBoxAndDistance) {
    const ViewCase& c = GetParam();
    load_queens8();
    const CanvasView view = zoomed_view(840, 600, c.level, c.across, c.down);
    const double m = Viewport::levels[c.level];
    const ConstraintGrid fit = network_grid(net, {840, 600});
    const ConstraintGrid zoomed = network_grid(net, virtual_size(view));
    const LabelArea fit_labels = network_label_area(net, {840, 600});
    const LabelArea zoomed_labels = network_label_area(net, virtual_size(view));
    for (unsigned k = 0; k < net.num_constraints; k += 7) {
        const Box a = constraint_box(fit, k), b = constraint_box(zoomed, k);
        EXPECT_NEAR(b.left, a.left * m, m + 1) << k;
        EXPECT_NEAR(b.top, a.top * m, m + 1) << k;
        EXPECT_NEAR(b.side, a.side * m, m + 1) << k;
    }
    for (unsigned v = 0; v < net.num_variables; ++v) {
        const Box a = label_box(fit_labels, v, 3), b = label_box(zoomed_labels, v, 3);
        EXPECT_NEAR(b.left, a.left * m, m + 1) << v;
        EXPECT_NEAR(b.top, a.top * m, m + 1) << v;
        EXPECT_NEAR(b.side, a.side * m, m + 1) << v;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ZoomedLayout,
    ::testing::Values(ViewCase{"fit", 0, 0, 0}, ViewCase{"x1_5_top_left", 1, 0, 0},
                      ViewCase{"x2_middle", 2, 0.5, 0.5}, ViewCase{"x3_right", 3, 1, 0.1},
                      ViewCase{"x4_labels", 4, 0.45, 0.05}, ViewCase{"x6_far", 5, 0.9, 0.02},
                      ViewCase{"x8_left", 6, 0.02, 0}, ViewCase{"x8_bottom_right", 6, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// At zoom 1 the surface of the whole window sends exactly what the network's own drawing does.
TEST_F(ZoomedView, FitToWindowDrawsExactlyAsThePlainView) {
    load_queens8();
    style.show_names = 1;
    const CanvasView view = CanvasView::whole(840, 600);
    EXPECT_EQ(view_calls(view), whole_canvas_calls(view));
}

// Value and variable numbers move with the labels; numbers out of sight are not sent.
TEST_F(ZoomedView, NumbersMoveWithTheLabels) {
    load_queens8();
    style.show_names = 1;
    const CanvasView view = zoomed_view(840, 600, 4, 0.7, 0.3); // the last clusters in sight
    std::set<std::string> expected;
    for (const std::string& line : whole_canvas_calls(view)) {
        if (line.rfind("XDrawString", 0) != 0) continue;
        Call call = parse(line);
        call.numbers[0] -= view.left;
        call.numbers[1] -= view.top;
        expected.insert(format(call));
    }
    const Calls strings = xlib_recorder::only("XDrawString");
    const Calls seen_strings = [&] {
        view_calls(view);
        return xlib_recorder::only("XDrawString");
    }();
    ASSERT_FALSE(seen_strings.empty());
    EXPECT_LT(seen_strings.size(), strings.size());
    for (const std::string& line : seen_strings) {
        EXPECT_EQ(expected.count(line), 1u) << line;
        const Call call = parse(line);
        EXPECT_GT(call.numbers[0], -40);
        EXPECT_LT(call.numbers[0], view.visible_width);
    }
}

// The main canvas at the size vorix opens with, and narrower ones: at zoom 1 the 8,740 nodes of
// queens20 are too many for circles and show as cells; the largest zoom enlarges the cells,
// and the labels fill the enlarged canvas rather than a corner of it.
TEST_F(ZoomedView, Queens20IsEnlargedAtTheLargestZoom) {
    load_file("queens20.csp");
    ASSERT_EQ(net.num_constraints, 8740u);
    for (const int width : {850, 600, 300}) {
        SCOPED_TRACE(width);
        Viewport viewport(16);
        viewport.set_area(width, 628);
        view_calls(viewport.view());
        EXPECT_EQ(xlib_recorder::only("XDrawString").size(), 1u) << "Too many constraints";

        while (viewport.zoom_in()) {
        }
        ASSERT_GE(viewport.zoom(), 8.0);
        const CanvasView view = viewport.view();
        CanvasView whole = CanvasView::whole(view.width, view.height);
        whole.zoom = view.zoom;
        xlib_recorder::calls.clear();
        draw_label_nodes(net, Surface{display, DRAWABLE, gc, whole, style});
        int right = 0;
        for (const std::string& line : xlib_recorder::calls)
            if (line.rfind("XDrawArc", 0) == 0 || line.rfind("XDrawRectangle", 0) == 0)
                right = std::max(right, parse(line).numbers[0]);
        // the last cluster lies as far right in the enlarged picture as in the fitted one
        EXPECT_GT(right, view.width * 3 / 4) << width;
    }
}

// Scrolled into the middle of queens8 at the largest zoom, only the nodes whose boxes meet the
// window are drawn, in window coordinates.
TEST_F(ZoomedView, OnlyVisibleNodesAreDrawnWhenScrolled) {
    load_file("queens8.csp");
    for (Constraint* node : nodes())
        node->state() = 2; // all filled: a fill and an outline for each node drawn
    const CanvasView view = zoomed_view(850, 628, Viewport::level_count - 1, 0.5, 0);
    const ConstraintGrid grid = network_grid(net, virtual_size(view));
    unsigned meeting = 0;
    for (unsigned k = 0; k < net.num_constraints; ++k) {
        const Box b = constraint_box(grid, k);
        if (view.shows(b.left, b.top, b.left + b.side, b.top + b.side)) ++meeting;
    }
    ASSERT_GT(meeting, 0u);
    EXPECT_LT(meeting, net.num_constraints / 6);

    xlib_recorder::calls.clear();
    draw_constraint_nodes(net, Surface{display, DRAWABLE, gc, view, style});
    const Calls arcs = xlib_recorder::only("XDrawArc");
    EXPECT_EQ(arcs.size(), meeting);
    EXPECT_EQ(xlib_recorder::only("XFillArc").size(), meeting);
    for (const std::string& line : arcs) {
        const Call arc = parse(line);
        EXPECT_GE(arc.numbers[0] + arc.numbers[2], 0) << line;
        EXPECT_LT(arc.numbers[0], view.visible_width) << line;
        EXPECT_GE(arc.numbers[1] + arc.numbers[3], 0) << line;
        EXPECT_LT(arc.numbers[1], view.visible_height) << line;
    }
}

// The redraw after a cycle on a scrolled view: a changed node in sight is painted where the
// window shows it; one out of sight costs no call.
TEST_F(ZoomedView, IncrementalRedrawPaintsOnlyWhatCanBeSeen) {
    load(csp(2, 2, many_binaries(500)));
    set_values({1, 1});
    const CanvasView view = zoomed_view(840, 600, 4, 0.5, 0); // 3360 wide
    const ConstraintGrid grid = network_grid(net, virtual_size(view));
    std::vector<Constraint*> list = nodes();
    unsigned in_sight = 0, out_of_sight = 0;
    for (unsigned k = 0; k < 500; ++k) {
        const Box b = constraint_box(grid, k);
        const bool shown = view.shows(b.left, b.top, b.left + b.side, b.top + b.side);
        (shown ? in_sight : out_of_sight) = k;
    }
    ASSERT_NE(in_sight, 0u);
    list[in_sight]->prev_state() = 0;
    list[in_sight]->state() = 2;
    list[out_of_sight]->prev_state() = 0;
    list[out_of_sight]->state() = 2;
    xlib_recorder::calls.clear();
    draw_changed_constraint_nodes(net, Surface{display, DRAWABLE, gc, view, style});
    const Box b = constraint_box(grid, in_sight);
    const std::string box = std::to_string(b.left - view.left) + " " +
                            std::to_string(b.top - view.top) + " " + std::to_string(b.side) + " " +
                            std::to_string(b.side) + " 0 23040";
    EXPECT_EQ(xlib_recorder::calls, (Calls{"XSetForeground RED", "XFillArc " + box,
                                           "XSetForeground BLACK", "XDrawArc " + box}));
}

class ZoomedPicking : public ZoomedView {
  protected:
    // The last line picking showed, "" when none.
    std::string footer() const {
        return picks.footer_lines.empty() ? "" : picks.footer_lines.back();
    }
};

// A press on the window point where a node's box corner is shown picks that node, at every
// level and scroll position; the grid is laid out on the virtual canvas.
TEST_F(ZoomedPicking, PressOnAShownNodePicksIt) {
    load(csp(8, 4, many_binaries(500)));
    set_values({0, 0, 0, 0, 0, 0, 0, 0});
    std::vector<Constraint*> list = nodes();
    for (int level = 0; level < Viewport::level_count; ++level) {
        const CanvasView view = zoomed_view(840, 600, level, 0.3, 0);
        const ConstraintGrid grid = network_grid(net, virtual_size(view));
        const Surface surface{display, DRAWABLE, gc, view, style};
        if (grid.too_many) continue;
        for (unsigned k = 0; k < 500; k += 37) {
            const Box b = constraint_box(grid, k);
            const int x = b.left - view.left, y = b.top - view.top;
            if (x < 0 || x >= view.visible_width) continue;
            SCOPED_TRACE("level " + std::to_string(level) + ", node " + std::to_string(k));
            list[k]->set_weight(-static_cast<int>(k) - 1);
            ASSERT_EQ(pick_constraint(net, surface, x, y, PickMode::Inspect, picks), 1);
            EXPECT_NE(footer().find("Weight:" + std::to_string(-static_cast<int>(k) - 1) + " "),
                      std::string::npos)
                << footer();
            list[k]->set_weight(-1);
        }
        // The point below the grid's last row, between the bands, is no node.
        EXPECT_EQ(pick_constraint(net, surface, 5, int(160 * view.zoom) - view.top,
                                  PickMode::Toggle, picks),
                  0);
    }
}

TEST_F(ZoomedPicking, PressOnAShownLabelInspectsIt) {
    load(csp(20, 4, ""));
    set_values(std::vector<unsigned>(20, 1));
    net.variables[13]->input[2] = -13;
    const CanvasView view = zoomed_view(400, 300, 3, 0.6, 0.9); // 1200 x 900
    const LabelArea area = network_label_area(net, virtual_size(view));
    const Box b = label_box(area, 13, 2);
    ASSERT_TRUE(view.shows(b.left, b.top, b.left, b.top));
    EXPECT_EQ(pick_label(net, view, b.left - view.left + 1, b.top - view.top + 1, picks), 1);
    EXPECT_EQ(footer(), "Total Input:-13   State:OFF   Firings:0 ");
    picks.footer_lines.clear();
    EXPECT_EQ(pick_label(net, view, b.left - view.left + b.side + 20,
                         b.top - view.top + b.side + 20, picks),
              0);
    EXPECT_EQ(footer(), "");
}

// The constraint area ends at 169 of the picture, wherever the window shows it, and is
// magnified with it.
TEST(ZoomedBands, ConstraintAreaIsMeasuredOnTheVirtualCanvas) {
    const CanvasView scrolled{2000, 2000, 300, 100, 800, 600};
    EXPECT_TRUE(in_constraint_area(scrolled, 69));
    EXPECT_FALSE(in_constraint_area(scrolled, 70));
    const CanvasView doubled{1600, 1200, 0, 100, 784, 584, 2.0};
    EXPECT_TRUE(in_constraint_area(doubled, 239));
    EXPECT_FALSE(in_constraint_area(doubled, 240));
    EXPECT_TRUE(in_constraint_area(CanvasView::whole(800, 600), 169));
    EXPECT_FALSE(in_constraint_area(CanvasView::whole(800, 600), 170));
}

// The constraint graph zooms the same way: its picture on a scrolled view is that of the
// larger canvas, moved and cut to the window.
TEST_F(ZoomedView, ConstraintGraphIsTheLargerPictureSeenThroughTheWindow) {
    load_file("queens8.csp");
    for (const ViewCase& c : {ViewCase{"x2", 2, 0.5, 0.5}, ViewCase{"x6", 5, 0.1, 0.8}}) {
        SCOPED_TRACE(c.name);
        const CanvasView view = zoomed_view(500, 500, c.level, c.across, c.down);
        canvas_width = view.width;
        canvas_height = view.height;
        xlib_recorder::calls.clear();
        paint_constraint_graph(net, surface());
        const Calls whole = xlib_recorder::calls;
        xlib_recorder::calls.clear();
        draw_constraint_graph_picture(net, Surface{display, DRAWABLE, gc, view, style});
        const Calls seen_calls = drawing_with_colour(xlib_recorder::calls);
        EXPECT_FALSE(seen_calls.empty());
        EXPECT_EQ(seen_calls, as_seen_through(whole, view));
    }
}

// For a pixmap: the picture of the whole drawable, not cleared first.
TEST_F(ZoomedView, GraphPictureOfAWholeDrawableIsNotCleared) {
    load_file("queens8.csp");
    canvas_width = canvas_height = 500;
    draw_constraint_graph_picture(net, surface());
    const Calls picture = xlib_recorder::calls;
    EXPECT_TRUE(xlib_recorder::only("XClearWindow").empty());
    xlib_recorder::calls.clear();
    paint_constraint_graph(net, surface());
    Calls cleared = {"XClearWindow 12"};
    cleared.insert(cleared.end(), picture.begin(), picture.end());
    EXPECT_EQ(xlib_recorder::calls, cleared);
}

} // namespace

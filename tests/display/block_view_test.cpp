// SPDX-License-Identifier: MIT
// The block view of networks too large for circles: red where the violated nodes and the labels
// that are on are, the classic picture untouched for networks that fit, real nodes again once
// the zoom gives them room, and picking that only ever names the node or cell under the press.
#include <algorithm>
#include <set>
#include <sstream>

#include "display_fixture.h"

#include "display/block_drawing.h"
#include "display/block_layout.h"
#include "display/network_view.h"
#include "display/picking.h"
#include "display/viewport.h"

namespace {

using Calls = std::vector<std::string>;

struct Rect {
    int x, y, w, h;
};

// The rectangles filled in red, from the recorded calls.
std::vector<Rect> red_fills() {
    std::vector<Rect> fills;
    bool red = false;
    for (const std::string& line : xlib_recorder::calls) {
        if (line.rfind("XSetForeground ", 0) == 0) red = line == "XSetForeground RED";
        if (red && line.rfind("XFillRectangle ", 0) == 0) {
            std::istringstream in(line.substr(15));
            Rect r{};
            in >> r.x >> r.y >> r.w >> r.h;
            fills.push_back(r);
        }
    }
    return fills;
}

bool within(const Rect& r, const CellBox& box) {
    return r.w > 0 && r.h > 0 && r.x >= box.left && r.y >= box.top &&
           r.x + r.w <= box.left + box.width && r.y + r.h <= box.top + box.height;
}

class BlockView : public DisplayTest {
  protected:
    static constexpr unsigned NODES = 6000; // more than 5 x 760: too many for circles on 840

    // 100 variables of 10 values (the 100 x 10), each on value v % 10, and NODES
    // binary nodes of which only those at `violated` list positions are violated.
    void load_large(const std::set<unsigned>& violated) {
        load(csp(100, 10, many_binaries(NODES)));
        std::vector<unsigned> values;
        for (unsigned v = 0; v < 100; ++v)
            values.push_back(v % 10);
        set_values(values);
        unsigned k = 0;
        for (Constraint* node : nodes()) {
            node->state() = node->prev_state() = violated.count(k++) ? 2 : 0;
        }
    }

    Calls draw(const Surface& s) {
        xlib_recorder::calls.clear();
        draw_constraint_nodes(net, s);
        draw_label_nodes(net, s);
        return xlib_recorder::calls;
    }

    ConstraintBlocks blocks(int width) const {
        return layout_constraint_blocks(layout_constraint_grid(width, NODES), width, NODES);
    }
    // The cells of a view, zoomed or not: laid out for the fitted canvas and magnified.
    LabelCells cells(const CanvasView& view) const {
        const CanvasSize size = virtual_size(view);
        return layout_label_cells(layout_label_area(size.width, size.height, 100, 10, size.magnify),
                                  size.width, 100);
    }
    ConstraintBlocks blocks(const CanvasView& view) const {
        const CanvasSize size = virtual_size(view);
        return layout_constraint_blocks(layout_constraint_grid(size.width, NODES, size.magnify),
                                        size.width, NODES);
    }
    std::string footer() const {
        return picks.footer_lines.empty() ? "" : picks.footer_lines.back();
    }
};

// The picture: the fitted view of a large network had no red pixel. Now every cell
// holding a violated node, and every label that is on, has red, and nothing else has.
TEST_F(BlockView, RedIsWhereTheViolatedNodesAndTheLabelsOnAre) {
    const std::set<unsigned> violated = {0, 1, 2500, 5999};
    load_large(violated);
    const ConstraintBlocks b = blocks(840);
    ASSERT_TRUE(b.shown);
    EXPECT_GE(b.per_block, 2u);
    const LabelCells c = cells(surface().view);
    ASSERT_TRUE(c.shown);
    ASSERT_TRUE(c.single_labels());

    draw(surface());
    EXPECT_TRUE(xlib_recorder::only("XFillArc").empty());
    EXPECT_EQ(xlib_recorder::only("XDrawString"),
              (Calls{"XDrawString 220 30 " + std::to_string(b.per_block) +
                     " nodes per cell; red part = share violated"}));
    std::set<unsigned> red_blocks;
    std::set<std::pair<unsigned, unsigned>> red_labels;
    for (const Rect& r : red_fills()) {
        bool placed = false;
        for (unsigned k : violated) {
            const unsigned block = k / b.per_block;
            if (within(r, constraint_block_box(b, block))) red_blocks.insert(block), placed = true;
        }
        for (unsigned v = 0; v < 100 && !placed; ++v)
            if (within(r, label_cell_box(c, v, v % 10)))
                red_labels.insert({v, v % 10}), placed = true;
        EXPECT_TRUE(placed) << r.x << " " << r.y << " " << r.w << " " << r.h;
    }
    EXPECT_EQ(red_blocks, (std::set<unsigned>{0, 2500 / b.per_block, 5999 / b.per_block}));
    EXPECT_EQ(red_labels.size(), 100u);
    // One cell per block and per label, outlined
    EXPECT_EQ(xlib_recorder::only("XDrawRectangle").size(), b.blocks + 100u * 10u);
}

// After a cycle only the cells whose share changed are painted, wiped first.
TEST_F(BlockView, RedrawAfterACyclePaintsTheChangedCells) {
    load_large({});
    const ConstraintBlocks b = blocks(840);
    std::vector<Constraint*> list = nodes();
    list[4000]->state() = 2; // went violated in this cycle
    xlib_recorder::calls.clear();
    draw_changed_constraint_nodes(net, surface());
    const CellBox box = constraint_block_box(b, 4000 / b.per_block);
    const std::string at = std::to_string(box.left) + " " + std::to_string(box.top) + " ";
    const int inside = box.height - 2;
    const int red = (inside + static_cast<int>(b.per_block) - 1) / static_cast<int>(b.per_block);
    EXPECT_EQ(xlib_recorder::calls,
              (Calls{"XSetForeground WHITE",
                     "XFillRectangle " + at + std::to_string(box.width) + " " +
                         std::to_string(box.height),
                     "XSetForeground RED",
                     "XFillRectangle " + std::to_string(box.left + 1) + " " +
                         std::to_string(box.top + box.height - 1 - red) + " " +
                         std::to_string(box.width - 2) + " " + std::to_string(red),
                     "XSetForeground BLACK",
                     "XDrawRectangle " + at + std::to_string(box.width - 1) + " " +
                         std::to_string(box.height - 1)}));

    // Variable 7 moves from value 7 to 2: both its cells again, the old one without red.
    net.variables[7]->old_value = 7;
    net.variables[7]->value = 2;
    xlib_recorder::calls.clear();
    draw_changed_label_nodes(net, surface());
    const LabelCells c = cells(surface().view);
    const std::vector<Rect> fills = red_fills();
    EXPECT_EQ(fills.size(), 100u); // the cell of each label on now
    EXPECT_EQ(std::count_if(fills.begin(), fills.end(),
                            [&](const Rect& r) { return within(r, label_cell_box(c, 7, 2)); }),
              1);
    const CellBox old_cell = label_cell_box(c, 7, 7);
    EXPECT_EQ(std::count(xlib_recorder::calls.begin(), xlib_recorder::calls.end(),
                         "XFillRectangle " + std::to_string(old_cell.left) + " " +
                             std::to_string(old_cell.top) + " " + std::to_string(old_cell.width) +
                             " " + std::to_string(old_cell.height)),
              1);
}

// Networks whose circles show their red keep the classic picture, call for call: no cell, no
// note. (The calls themselves are pinned by the network view's own tests.)
struct FitCase {
    unsigned variables, values, nodes;
    int width;
};

class ClassicView : public DisplayTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ClassicView, NetworksThatFitKeepTheirCircles) {
    const FitCase& c = GetParam();
    canvas_width = c.width;
    load(csp(c.variables, c.values, many_binaries(c.nodes)));
    set_values(std::vector<unsigned>(c.variables, 0));
    draw_constraint_nodes(net, surface());
    draw_label_nodes(net, surface());
    EXPECT_TRUE(xlib_recorder::only("XFillRectangle").empty());
    EXPECT_TRUE(xlib_recorder::only("XDrawRectangle").empty());
    EXPECT_EQ(xlib_recorder::only("XDrawArc").size(),
              (c.width < BLOCK_VIEW_MIN_WIDTH ? 0 : c.nodes) + c.variables * (c.values + 2));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClassicView,
                         ::testing::Values(FitCase{8, 8, 500, 840},   // queens-sized
                                           FitCase{40, 4, 3800, 850}, // the most nodes on 850
                                           FitCase{20, 3, 100, 390},  // label side exactly 4
                                           FitCase{3, 2, 60, 90}));   // too narrow for cells

// Zoomed in far enough, the labels and then the nodes are circles again, drawn and picked as
// the classic view draws and picks them; before that a press reports its cell.
TEST_F(BlockView, ZoomedInRealNodesAreDrawnAndPicked) {
    load_large({1, 2, 5});
    std::vector<Constraint*> list = nodes();
    list[5]->set_weight(-6);

    // Fitted: a press on the cell of nodes 0 to per_block - 1 reports the cell.
    const ConstraintBlocks b = blocks(840);
    const CellBox first = constraint_block_box(b, 0);
    EXPECT_EQ(
        pick_constraint(net, surface(), first.left + 1, first.top + 1, PickMode::Inspect, picks),
        1);
    EXPECT_EQ(footer(), "Cell of " + std::to_string(b.per_block) + " constraint nodes: 2 violated");
    EXPECT_EQ(
        pick_constraint(net, surface(), first.left + 1, first.top + 1, PickMode::Toggle, picks),
        0); // nothing to repaint, no node's lines switched
    EXPECT_NE(footer().find("no connection lines in a cell of many nodes"), std::string::npos)
        << footer();
    for (Constraint* node : list)
        ASSERT_EQ(node->show_connections, 0);
    EXPECT_EQ(
        pick_constraint(net, surface(), first.left + 1, first.top + 1, PickMode::Explain, picks),
        1);
    ASSERT_EQ(picks.explanations.size(), 1u);
    EXPECT_EQ(picks.explanations[0].rfind("2 of the " + std::to_string(b.per_block) +
                                              " constraint nodes in this cell are violated:\n",
                                          0),
              0u)
        << picks.explanations[0];
    // The gap between two cells is no cell.
    EXPECT_EQ(pick_constraint(net, surface(), first.left + first.width, first.top + 1,
                              PickMode::Inspect, picks),
              0);

    // The zoom magnifies the fitted picture: at 1.5x still cells; at 2x the constraint nodes'
    // circles are large enough to draw, at 3x the labels' too.
    Viewport viewport(16);
    viewport.set_area(840, 600);
    viewport.zoom_about(1, 0, 0);
    CanvasView view = viewport.view();
    ASSERT_TRUE(cells(view).shown);
    ASSERT_TRUE(blocks(view).shown);
    viewport.zoom_about(1, 0, 0);
    ASSERT_EQ(viewport.zoom(), 2.0);
    view = viewport.view();
    ASSERT_TRUE(cells(view).shown);
    ASSERT_FALSE(blocks(view).shown);
    viewport.zoom_about(1, 0, 0);
    ASSERT_EQ(viewport.zoom(), 3.0);
    view = viewport.view();
    ASSERT_FALSE(cells(view).shown);
    const Surface zoomed{display, DRAWABLE, gc, view, style};
    CanvasView whole = CanvasView::whole(view.width, view.height);
    whole.zoom = view.zoom;
    draw(Surface{display, DRAWABLE, gc, whole, style});
    EXPECT_EQ(xlib_recorder::only("XDrawArc").size(), NODES + 100u * 12u);
    EXPECT_EQ(xlib_recorder::only("XFillArc").size(), 3u + 100u);
    EXPECT_TRUE(xlib_recorder::only("XDrawRectangle").empty());

    const ConstraintGrid grid = network_grid(net, virtual_size(view));
    const Box node = constraint_box(grid, 5); // column 0: no earlier node's pick area reaches it
    EXPECT_EQ(pick_constraint(net, zoomed, node.left - view.left, node.top - view.top,
                              PickMode::Inspect, picks),
              1);
    EXPECT_EQ(footer(), "Constraint Type:Binary   Weight:-6   State:ON   Firings:0 ");
    net.variables[42]->input[2] = -42;
    const Box label = label_box(network_label_area(net, virtual_size(view)), 42, 2);
    EXPECT_EQ(pick_label(net, view, label.left - view.left, label.top - view.top, picks), 1);
    EXPECT_EQ(footer(), "Total Input:-42   State:ON   Firings:0 ");
}

// Every point of the fitted label area: a press names the label whose cell holds it, or
// nothing; never a neighbour.
TEST_F(BlockView, LabelCellPicksOnlyTheLabelUnderThePress) {
    load_large({});
    for (unsigned v = 0; v < 100; ++v)
        for (unsigned a = 0; a < 10; ++a)
            net.variables[v]->input[a] = static_cast<int>(v * 100 + a);
    const LabelCells c = cells(surface().view);
    unsigned hits = 0;
    for (int y = 170; y < canvas_height; ++y) {
        for (int x = 0; x < canvas_width; ++x) {
            picks.footer_lines.clear();
            if (!pick_label(net, surface().view, x, y, picks)) {
                ASSERT_TRUE(picks.footer_lines.empty());
                continue;
            }
            ++hits;
            const int input = std::stoi(footer().substr(footer().find(':') + 1));
            const CellBox box = label_cell_box(c, input / 100, input % 100);
            ASSERT_TRUE(x >= box.left && x < box.left + box.width && y >= box.top &&
                        y < box.top + box.height)
                << x << "," << y << " picked " << footer();
        }
    }
    const CellBox box = label_cell_box(c, 0, 0);
    EXPECT_EQ(hits, 1000u * box.width * box.height);
}

// Every point of the constraint band lies in at most one cell, and the lookup finds that cell.
TEST(BlockLayout, EveryPointOfTheBandFindsTheCellThatHoldsIt) {
    for (const int width : {200, 333, 840, 1260}) {
        SCOPED_TRACE(width);
        const unsigned m = 40000;
        const ConstraintBlocks b =
            layout_constraint_blocks(layout_constraint_grid(width, m), width, m);
        ASSERT_TRUE(b.shown);
        EXPECT_EQ(b.blocks * b.per_block - m < b.per_block, true); // the last block only is short
        std::vector<unsigned> owner(static_cast<size_t>(width) * 160, NO_CELL);
        for (unsigned block = 0; block < b.blocks; ++block) {
            const CellBox box = constraint_block_box(b, block);
            ASSERT_GE(box.width, MIN_CELL_PITCH - 2);
            ASSERT_GE(box.height, MIN_CELL_PITCH - 2);
            ASSERT_LE(box.left + box.width, width - 40);
            ASSERT_LE(box.top + box.height, 150);
            for (int y = box.top; y < box.top + box.height; ++y)
                for (int x = box.left; x < box.left + box.width; ++x) {
                    ASSERT_EQ(owner[y * width + x], NO_CELL)
                        << "cells overlap at " << x << "," << y;
                    owner[y * width + x] = block;
                }
        }
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(constraint_block_at(b, x, y), owner[y * width + x]) << x << "," << y;
    }
}

// More variables than cells of 6 pixels: a cell stands for neighbouring variables and a press
// reports how many of its labels are on.
TEST_F(BlockView, GroupedLabelCellsReportTheirShare) {
    load(csp(300, 2, ""));
    std::vector<unsigned> values(300, 0);
    values[4] = 1;
    set_values(values);
    const LabelCells c = layout_label_cells(layout_label_area(840, 600, 300, 2), canvas_width, 300);
    ASSERT_EQ(c.per_column, 3u);
    ASSERT_EQ(c.per_row, 1u);
    draw_label_nodes(net, surface());
    EXPECT_EQ(xlib_recorder::only("XDrawString"),
              (Calls{"XDrawString 220 165 3 variables per cell; red part = share on"}));
    const CellBox box = label_cell_box(c, 1, 1); // variables 3 to 5, value 1
    ASSERT_EQ(pick_label(net, surface().view, box.left + 2, box.top + 2, picks), 1);
    EXPECT_EQ(footer(), "Variables 3 to 5, value 1: 1 of 3 labels on");
    // Its red part: a third of the inside, rounded up
    const int red = (box.height - 2 + 2) / 3;
    bool found = false;
    for (const Rect& r : red_fills())
        found |= r.x == box.left + 1 && r.h == red && r.y == box.top + box.height - 1 - red;
    EXPECT_TRUE(found);
}

// Names on: numbers of variables above the columns and of values left of the rows, spaced so
// that they do not run into each other.
TEST_F(BlockView, NamesAreSpacedToBeReadable) {
    load_large({});
    style.show_names = 1;
    draw_label_nodes(net, surface());
    const LabelCells c = cells(surface().view);
    std::vector<int> xs;
    std::set<std::string> values;
    for (const std::string& line : xlib_recorder::only("XDrawString")) {
        std::istringstream in(line.substr(12));
        int x = 0, y = 0;
        std::string number;
        in >> x >> y >> number;
        if (x == 12) {
            values.insert(number);
            continue;
        }
        const unsigned v = static_cast<unsigned>(std::stoul(number));
        EXPECT_EQ(label_cell_box(c, v, 0).left, x) << line; // above its own column
        xs.push_back(x);
    }
    EXPECT_EQ(values.size(), 10u); // rows are far enough apart for every value
    ASSERT_GT(xs.size(), 10u);
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_GE(xs[i] - xs[i - 1], 2 * 8 + 6);
}

// Odd canvases (from none at all to the largest zoom) draw and pick without failing.
TEST_F(BlockView, OddCanvasesDrawAndPickSafely) {
    load_large({3, 4000});
    for (const int width : {0, 1, 80, 81, 199, 200, 201, 333, 32767}) {
        for (const int height : {0, 170, 171, 600}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            canvas_width = width;
            canvas_height = height;
            draw(surface());
            draw_changed_constraint_nodes(net, surface());
            draw_changed_label_nodes(net, surface());
            for (const int x : {-5, 0, 40, 41, 100, width / 2, width - 41, width + 3})
                for (const int y : {-1, 50, 60, 149, 169, 170, 215, 599}) {
                    pick_constraint(net, surface(), x, y, PickMode::Explain, picks);
                    pick_label(net, surface().view, x, y, picks);
                }
        }
    }
}

} // namespace

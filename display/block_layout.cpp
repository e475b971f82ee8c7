// SPDX-License-Identifier: MIT
#include "display/block_layout.h"

#include <cmath>

namespace {

// The bands, as the circles have them
constexpr int SIDE_MARGIN = 40;
constexpr double CONSTRAINT_TOP = 50;
constexpr double CONSTRAINT_BAND_HEIGHT = 100; // the circle rows always span this
constexpr double LABEL_TOP = 170;
constexpr double LABEL_PITCH = 40;
constexpr double NODE_SIDE = 10;

// Divides rounding up, so ceil_div(1000, 340) is 3. `b` must not be 0, and the 64-bit parameters
// keep the sum from wrapping for unsigned counts.
unsigned ceil_div(unsigned long long a, unsigned long long b) {
    return static_cast<unsigned>((a + b - 1) / b);
}

// Cells one pitch apart starting at `origin`, each starting at the whole pixel its pitch
// starts in: the index of the one that starts last at or before `at`.
bool cell_index(double at, double origin, double pitch, unsigned count, unsigned& index) {
    if (pitch <= 0) return false;
    double i = std::floor((at - origin) / pitch);
    // -1 goes on, because a fractional origin lets cell 0 start a pixel early: with origin 42.5
    // and `at` 42 the next line raises it to 0.
    if (i < -1) return false;
    // The floor is one too low where truncation moved a cell's start left: with origin 40 and
    // pitch 6.5, cell 1 starts at pixel 46, yet (46 - 40) / 6.5 floors to 0.
    if (trunc_px(origin + (i + 1) * pitch) <= at) ++i;
    // Checked while still a double, since converting a negative or too large value to unsigned is
    // undefined.
    if (i < 0 || i >= count) return false;
    index = static_cast<unsigned>(i);
    return true;
}

bool inside(const CellBox& box, int x, int y) {
    return x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
}

} // namespace

ConstraintBlocks layout_constraint_blocks(const ConstraintGrid& grid, int width, unsigned m) {
    ConstraintBlocks b;
    b.nodes = m;
    b.shown = grid.too_many && width >= BLOCK_VIEW_MIN_WIDTH && m > 0;
    if (!b.shown) return b;
    const double usable = width - 2.0 * SIDE_MARGIN;
    b.rows = static_cast<unsigned>(CONSTRAINT_BAND_HEIGHT / MIN_CELL_PITCH);
    b.pitch_y = CONSTRAINT_BAND_HEIGHT / b.rows;
    // At width 600, 520 usable pixels give 86 columns of 16 rows, room for 1376 cells; 3001 nodes
    // then take 3 per cell, 1001 cells and 63 columns. The minimum width keeps the room above 0.
    const unsigned long long room =
        static_cast<unsigned long long>(b.rows) * static_cast<unsigned>(usable / MIN_CELL_PITCH);
    // As few nodes per cell as the room allows; the columns in use then share the width.
    b.per_block = ceil_div(m, room);
    b.blocks = ceil_div(m, b.per_block);
    b.columns = ceil_div(b.blocks, b.rows);
    b.pitch_x = usable / b.columns;
    const double magnify = grid.magnify;
    // Magnified only after the counts are settled, so zooming never regroups the nodes.
    b.pitch_x *= magnify;
    b.pitch_y *= magnify;
    b.left = SIDE_MARGIN * magnify;
    b.top = CONSTRAINT_TOP * magnify;
    return b;
}

CellBox constraint_block_box(const ConstraintBlocks& b, unsigned block) {
    const unsigned column = block / b.rows, row = block % b.rows;
    // Both edges are truncated separately, so sizes vary by a pixel: with top 50 and pitch 6.25,
    // row 0 is 5 pixels high and row 3 is 6.
    const int left = trunc_px(b.left + column * b.pitch_x);
    const int top = trunc_px(b.top + row * b.pitch_y);
    // One pixel between neighbouring cells
    return {left, top, trunc_px(b.left + (column + 1) * b.pitch_x) - left - 1,
            trunc_px(b.top + (row + 1) * b.pitch_y) - top - 1};
}

unsigned block_first_node(const ConstraintBlocks& b, unsigned block) {
    return block * b.per_block;
}

unsigned block_size(const ConstraintBlocks& b, unsigned block) {
    const unsigned first = block_first_node(b, block);
    if (block >= b.blocks || first >= b.nodes) return 0;
    // The last block takes the remainder: 3001 nodes in threes leave 1 for block 1000.
    return b.nodes - first < b.per_block ? b.nodes - first : b.per_block;
}

unsigned constraint_block_at(const ConstraintBlocks& b, int x, int y) {
    if (!b.shown) return NO_CELL;
    unsigned column = 0, row = 0;
    if (!cell_index(x, b.left, b.pitch_x, b.columns, column) ||
        !cell_index(y, b.top, b.pitch_y, b.rows, row))
        return NO_CELL;
    const unsigned block = column * b.rows + row;
    // The last column may be partly filled, and the gap pixels between cells belong to none.
    if (block >= b.blocks || !inside(constraint_block_box(b, block), x, y)) return NO_CELL;
    return block;
}

LabelCells layout_label_cells(const LabelArea& area, int width, unsigned n) {
    LabelCells c;
    c.area = area;
    c.variables = n;
    const double across = LABEL_PITCH * area.zoom_x, down = LABEL_PITCH * area.zoom_y;
    c.shown = trunc_px(NODE_SIDE * area.zoom_x * area.magnify) < MIN_LABEL_SIDE &&
              width >= BLOCK_VIEW_MIN_WIDTH && n > 0 && across > 0 && down > 0;
    if (!c.shown) return c;
    // Columns 2.5 pixels apart are grouped by 3, giving a pitch of 7.5.
    c.per_column =
        across >= MIN_CELL_PITCH ? 1 : static_cast<unsigned>(std::ceil(MIN_CELL_PITCH / across));
    c.per_row =
        down >= MIN_CELL_PITCH ? 1 : static_cast<unsigned>(std::ceil(MIN_CELL_PITCH / down));
    c.columns = ceil_div(n, c.per_column);
    const double m = area.magnify;
    c.pitch_x = across * c.per_column * m;
    c.pitch_y = down * c.per_row * m;
    // One width for all cells, so the gap varies instead: pitch 7.5 gives side 6 and gaps of 1 or
    // 2 pixels.
    c.side = trunc_px(c.pitch_x) - 1;
    c.left = area.left * m;
    c.top = (LABEL_TOP + LABEL_PITCH * area.zoom_y) * m; // value 0's circle top
    return c;
}

CellBox label_cell_box(const LabelCells& c, unsigned column, unsigned row) {
    const int height = trunc_px(c.pitch_y) - 1;
    return {trunc_px(c.left + column * c.pitch_x), trunc_px(c.top + row * c.pitch_y), c.side,
            height < c.side ? height : c.side};
}

// Rows have no upper limit here, so a hit may lie below every domain and the caller must check
// that the cell holds labels. `column` and `row` are set only on success.
bool label_cell_at(const LabelCells& c, int x, int y, unsigned& column, unsigned& row) {
    if (!c.shown) return false;
    unsigned across = 0, down = 0;
    if (!cell_index(x, c.left, c.pitch_x, c.columns, across) ||
        !cell_index(y, c.top, c.pitch_y, ~0u, down))
        return false;
    if (!inside(label_cell_box(c, across, down), x, y)) return false;
    column = across;
    row = down;
    return true;
}

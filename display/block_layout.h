// SPDX-License-Identifier: MIT
#pragma once
#include "display/layout.h"

// Geometry of the network view for networks too large for circles: the constraint band as a
// grid of cells, each standing for a run of consecutive nodes (list order, column by column as
// the circles go), and the label area as square cells, one per label where they are wide
// enough, else one per block of neighbouring variables (and values). A cell's colour shows the
// share of its nodes that are violated or on. Pure, for drawing, picking and tests alike.

// A cell: the pixels from (left, top) to (left + width - 1, top + height - 1).
struct CellBox {
    int left;
    int top;
    int width;
    int height;
};

// Narrower canvases keep the classic picture (a message instead of the grid, tiny circles).
constexpr int BLOCK_VIEW_MIN_WIDTH = 200;
// Cells are at least this many pixels apart (a pixel of it is the gap between cells): a
// smaller cell has no room for its share in red.
constexpr int MIN_CELL_PITCH = 6;
// Label circles of a smaller side show no red: their outline covers their fill.
constexpr int MIN_LABEL_SIDE = 4;

constexpr unsigned NO_CELL = ~0u;

struct ConstraintBlocks {
    bool shown = false;     // the grid is too dense for circles and the canvas is wide enough
    unsigned nodes = 0;     // m
    unsigned per_block = 1; // consecutive nodes in one cell
    unsigned blocks = 0;    // cells in use
    unsigned rows = 0;      // cells down each column
    unsigned columns = 0;   // columns in use
    double pitch_x = 0;     // distance between neighbouring cells, across
    double pitch_y = 0;     // and down
    double left = 0;        // where the first column starts
    double top = 0;         // and the first row
};

// The blocks of m nodes on a canvas W wide, shown when `grid` (the same canvas's circle grid)
// is too dense to draw. Like the circles, the cells are laid out on the unzoomed canvas and
// enlarged by the grid's (and the label area's) magnification.
ConstraintBlocks layout_constraint_blocks(const ConstraintGrid& grid, int width, unsigned m);

CellBox constraint_block_box(const ConstraintBlocks& blocks, unsigned block);
// First node of a block (its list position) and the number of nodes in it
unsigned block_first_node(const ConstraintBlocks& blocks, unsigned block);
unsigned block_size(const ConstraintBlocks& blocks, unsigned block);
// The block whose cell holds (x, y), or NO_CELL
unsigned constraint_block_at(const ConstraintBlocks& blocks, int x, int y);

struct LabelCells {
    bool shown = false;      // label circles too small to show red, canvas wide enough
    LabelArea area{};        // the label area the cells are laid over
    unsigned variables = 0;  // n
    unsigned per_column = 1; // neighbouring variables in one cell
    unsigned per_row = 1;    // neighbouring values in one cell
    unsigned columns = 0;    // cells across
    double pitch_x = 0;      // distance between neighbouring cells, across
    double pitch_y = 0;      // and down
    int side = 0;            // width of every cell; the height is at most this
    double left = 0;         // where the first column starts
    double top = 0;          // and the first row (value 0's circle top)

    bool single_labels() const { return per_column == 1 && per_row == 1; }
};

// The cells over the label area of n variables on a canvas W wide (its rows follow the
// values, as the circles do).
LabelCells layout_label_cells(const LabelArea& area, int width, unsigned n);

// The cell of a column and row of cells; a cell of single labels lies where the label's circle
// would, its top edge at the circle's top.
CellBox label_cell_box(const LabelCells& cells, unsigned column, unsigned row);
// The column and row of the cell that holds (x, y); false when none does
bool label_cell_at(const LabelCells& cells, int x, int y, unsigned& column, unsigned& row);

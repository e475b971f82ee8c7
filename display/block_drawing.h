// SPDX-License-Identifier: MIT
#pragma once
#include "display/block_layout.h"
#include "display/surface.h"

class VORIX;

// Drawing the cells of the block view: each cell outlined in black and filled with the colour
// of the share of its nodes that are violated (constraint cells) or on (label cells), on the
// style's share scale (view_style.h), whose legend follows the note above the band; without
// the scale (monochrome) the share is filled in red from the cell's bottom up, at least one
// pixel row when any is. A cell of one label is thus red or empty, as a circle is.
// Leave the foreground black.

// Full drawing, on a cleared canvas: the cells and a line saying what a cell holds; with Names
// on, the numbers of every few columns (variables) and rows (values) of label cells, as many as
// have room.
void draw_constraint_blocks(VORIX& network, const Surface& surface, const ConstraintBlocks& blocks);
void draw_label_cells(VORIX& network, const Surface& surface, const LabelCells& cells);

// The redraw after a cycle: the cells whose share may have changed, painted anew.
void draw_changed_constraint_blocks(VORIX& network, const Surface& surface,
                                    const ConstraintBlocks& blocks);
void draw_changed_label_cells(VORIX& network, const Surface& surface, const LabelCells& cells);

// Labels in a cell and how many of them are on; a cell past the end of every domain has none.
struct CellShare {
    unsigned part = 0;
    unsigned whole = 0;
};
CellShare label_cell_share(const VORIX& network, const LabelCells& cells, unsigned column,
                           unsigned row);

// SPDX-License-Identifier: MIT
#include "display/block_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "constraints/constraint.h"
#include "display/node_drawing.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"

namespace {

// Where the line saying what a cell holds goes: right of the band's title, or at the left of
// the window once that is scrolled away.
constexpr int NOTE_X = 220;
constexpr int CONSTRAINT_NOTE_Y = 30;
constexpr int LABEL_NOTE_Y = 165;

bool uses_share_scale(const Surface& s) {
    return s.style.has_share_scale && !s.style.colors.monochrome;
}

// Swatches of the share scale after a note: the background (none), then the levels from a few
// to all.
constexpr int SWATCH_WIDTH = 12;
constexpr int SWATCH_HEIGHT = 10;

void draw_scale_legend(const Surface& s, Point at) {
    for (int level = -1; level < share_levels; ++level) {
        const int left = at.x + (level + 1) * SWATCH_WIDTH, top = at.y - SWATCH_HEIGHT;
        if (!s.view.shows(left, top, left + SWATCH_WIDTH, at.y)) continue;
        XSetForeground(s.display, s.gc,
                       level < 0 ? s.style.colors[Colour::white] : s.style.share_pixels[level]);
        XFillRectangle(s.display, s.drawable, s.gc, s.x(left), s.y(top), SWATCH_WIDTH,
                       SWATCH_HEIGHT);
        XSetForeground(s.display, s.gc, s.style.colors[Colour::black]);
        XDrawRectangle(s.display, s.drawable, s.gc, s.x(left), s.y(top), SWATCH_WIDTH,
                       SWATCH_HEIGHT);
    }
}

// The note in the band's font (entry `font` of the style), with the scale's legend after it.
void draw_note(const Surface& s, int y, const char* text, int font) {
    const double m = s.view.zoom;
    const Point at{std::max(trunc_px(NOTE_X * m), s.view.left + 20), trunc_px(y * m)};
    const int length = static_cast<int>(std::strlen(text));
    draw_text(s, at, text, length);
    if (!uses_share_scale(s)) return;
    const XFontStruct* handle = s.style.fonts[font];
    const int width =
        handle ? XTextWidth(const_cast<XFontStruct*>(handle), text, length) : 7 * length;
    draw_scale_legend(s, {at.x + width + 8, at.y});
}

// Red rows at the bottom of the cell's inside for `part` of `whole`, rounded up.
int red_rows(const CellBox& box, CellShare share) {
    const int inside = box.height - 2;
    if (share.part == 0 || share.whole == 0) return 0;
    if (inside <= 0) return 0;
    const unsigned long long rows =
        (static_cast<unsigned long long>(share.part) * inside + share.whole - 1) / share.whole;
    return static_cast<int>(std::min<unsigned long long>(rows, inside));
}

// The cell's inside in the colour of its share (the background for none).
void paint_scaled_cell(const Surface& s, const CellBox& box, CellShare share, bool clear) {
    const unsigned w = static_cast<unsigned>(box.width), h = static_cast<unsigned>(box.height);
    const bool some = share.part > 0 && share.whole > 0;
    if (some || clear) {
        XSetForeground(s.display, s.gc,
                       some ? s.style.share_pixels[share_level(share.part, share.whole)]
                            : s.style.colors[Colour::white]);
        XFillRectangle(s.display, s.drawable, s.gc, s.x(box.left), s.y(box.top), w, h);
    }
    XSetForeground(s.display, s.gc, s.style.colors[Colour::black]);
    XDrawRectangle(s.display, s.drawable, s.gc, s.x(box.left), s.y(box.top), w - 1, h - 1);
}

// `clear`: wipe what the cell showed before (the redraw after a cycle).
void paint_cell(const Surface& s, const CellBox& box, CellShare share, bool clear) {
    if (box.width < 1 || box.height < 1) return;
    if (!s.view.shows(box.left, box.top, box.left + box.width - 1, box.top + box.height - 1))
        return;
    if (uses_share_scale(s)) {
        paint_scaled_cell(s, box, share, clear);
        return;
    }
    const unsigned w = static_cast<unsigned>(box.width), h = static_cast<unsigned>(box.height);
    if (clear) {
        XSetForeground(s.display, s.gc, s.style.colors[Colour::white]);
        XFillRectangle(s.display, s.drawable, s.gc, s.x(box.left), s.y(box.top), w, h);
    }
    const int red = red_rows(box, share);
    if (red > 0) {
        XSetForeground(s.display, s.gc, s.style.colors[Colour::red]);
        XFillRectangle(s.display, s.drawable, s.gc, s.x(box.left + 1),
                       s.y(box.top + box.height - 1 - red), w - 2, static_cast<unsigned>(red));
    }
    XSetForeground(s.display, s.gc, s.style.colors[Colour::black]);
    XDrawRectangle(s.display, s.drawable, s.gc, s.x(box.left), s.y(box.top), w - 1, h - 1);
}

// Walks the constraint list a block at a time: `visit(block, now, before)` with the counts of
// its nodes violated now and at the start of the cycle.
template <typename Visit>
void for_each_block(VORIX& network, const ConstraintBlocks& b, Visit visit) {
    Islist_iter<Constraint> next(network.constraints);
    unsigned block = 0, in_block = 0;
    CellShare now, before;
    for (Constraint* node = next(); node && block < b.blocks; node = next()) {
        now.part += node->state() >= 2;
        before.part += node->prev_state() >= 2;
        if (++in_block < b.per_block) continue;
        now.whole = before.whole = in_block;
        visit(block++, now, before);
        in_block = 0;
        now = before = CellShare{};
    }
    if (in_block > 0 && block < b.blocks) {
        now.whole = before.whole = in_block;
        visit(block, now, before);
    }
}

unsigned column_end(const LabelCells& c, unsigned column) {
    return std::min(c.variables, (column + 1) * c.per_column);
}

// Rows of cells down a column: as many as its longest domain needs.
unsigned column_rows(const VORIX& network, const LabelCells& c, unsigned column) {
    unsigned longest = 0;
    for (unsigned v = column * c.per_column; v < column_end(c, column); ++v)
        longest = std::max(longest, network.variables[v]->domain_size);
    return (longest + c.per_row - 1) / c.per_row;
}

void draw_number(const Surface& s, const Point& at, unsigned number) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%u", number);
    draw_text(s, at, text, length);
}

// Pixels a number of the 12-point font may take across, and a line of it down
constexpr int DIGIT_WIDTH = 8;
constexpr int NAME_GAP = 6;
constexpr int LINE_HEIGHT = 14;
constexpr int VALUE_NAME_X = 12; // in the margin left of the first column

unsigned every(double space_needed, double pitch) {
    return std::max(1u, static_cast<unsigned>(std::ceil(space_needed / pitch)));
}

// With Names on: the first variable of every few columns above them, and the first value of
// every few rows in the margin on the left, no closer than the numbers need.
void draw_cell_names(const Surface& s, const LabelCells& c, unsigned rows) {
    const int digits = std::snprintf(nullptr, 0, "%u", c.variables - 1);
    const unsigned column_step = every(digits * DIGIT_WIDTH + NAME_GAP, c.pitch_x);
    for (unsigned column = 0; column < c.columns; column += column_step) {
        const unsigned v = column * c.per_column;
        draw_number(s, {label_cell_box(c, column, 0).left, variable_number_position(c.area, v).y},
                    v);
    }
    const unsigned row_step = every(LINE_HEIGHT, c.pitch_y);
    for (unsigned row = 0; row < rows; row += row_step) {
        const CellBox box = label_cell_box(c, 0, row);
        draw_number(s, {trunc_px(VALUE_NAME_X * s.view.zoom), box.top + box.height},
                    row * c.per_row);
    }
}

// Whether any of a column of label cells can be seen across (down is checked cell by cell).
bool column_in_sight(const Surface& s, const LabelCells& c, unsigned column) {
    const CellBox box = label_cell_box(c, column, 0);
    return s.view.shows(box.left, s.view.top, box.left + box.width - 1, s.view.top);
}

} // namespace

CellShare label_cell_share(const VORIX& network, const LabelCells& c, unsigned column,
                           unsigned row) {
    CellShare share;
    const unsigned first = row * c.per_row;
    for (unsigned v = column * c.per_column; v < column_end(c, column); ++v) {
        const Variable& var = *network.variables[v];
        if (var.domain_size <= first) continue;
        const unsigned last = std::min(var.domain_size, first + c.per_row);
        share.whole += last - first;
        share.part += var.value >= first && var.value < last;
    }
    return share;
}

void draw_constraint_blocks(VORIX& network, const Surface& s, const ConstraintBlocks& b) {
    char note[96];
    if (uses_share_scale(s))
        std::snprintf(note, sizeof note,
                      "%u nodes per cell, coloured by the share violated:", b.per_block);
    else
        std::snprintf(note, sizeof note, "%u nodes per cell; red part = share violated",
                      b.per_block);
    draw_note(s, CONSTRAINT_NOTE_Y, note, 2);
    for_each_block(network, b, [&](unsigned block, CellShare now, CellShare) {
        paint_cell(s, constraint_block_box(b, block), now, false);
    });
}

void draw_changed_constraint_blocks(VORIX& network, const Surface& s, const ConstraintBlocks& b) {
    for_each_block(network, b, [&](unsigned block, CellShare now, CellShare before) {
        if (now.part != before.part) paint_cell(s, constraint_block_box(b, block), now, true);
    });
}

void draw_label_cells(VORIX& network, const Surface& s, const LabelCells& c) {
    if (!c.single_labels()) {
        char note[96];
        const char* share =
            uses_share_scale(s) ? ", coloured by the share on:" : "; red part = share on";
        if (c.per_row == 1)
            std::snprintf(note, sizeof note, "%u variables per cell%s", c.per_column, share);
        else
            std::snprintf(note, sizeof note, "%u variables x %u values per cell%s", c.per_column,
                          c.per_row, share);
        draw_note(s, LABEL_NOTE_Y, note, 3);
    }
    unsigned most_rows = 0;
    for (unsigned column = 0; column < c.columns; ++column) {
        const unsigned rows = column_rows(network, c, column);
        most_rows = std::max(most_rows, rows);
        if (!column_in_sight(s, c, column)) continue;
        for (unsigned row = 0; row < rows; ++row) {
            const CellBox box = label_cell_box(c, column, row);
            if (box.top >= s.view.top + s.view.visible_height) break; // the rest is lower still
            paint_cell(s, box, label_cell_share(network, c, column, row), false);
        }
    }
    if (s.style.show_names) draw_cell_names(s, c, most_rows);
}

void draw_changed_label_cells(VORIX& network, const Surface& s, const LabelCells& c) {
    // The cell of the label on now goes again every cycle, as its circle does (lines may have
    // crossed it); the cell of the label on before only when it changed. A column at a time,
    // so that what is marked stays as small as a column.
    std::vector<char> marked;
    for (unsigned column = 0; column < c.columns; ++column) {
        if (!column_in_sight(s, c, column)) continue;
        marked.assign(column_rows(network, c, column), 0);
        for (unsigned v = column * c.per_column; v < column_end(c, column); ++v) {
            const Variable& var = *network.variables[v];
            if (var.value < var.domain_size) marked[var.value / c.per_row] = 1;
            if (var.old_value != var.value && var.old_value < var.domain_size)
                marked[var.old_value / c.per_row] = 1;
        }
        for (unsigned row = 0; row < marked.size(); ++row)
            if (marked[row])
                paint_cell(s, label_cell_box(c, column, row),
                           label_cell_share(network, c, column, row), true);
    }
}

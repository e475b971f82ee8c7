#pragma once

// Geometry of the network view: pure functions of the canvas size and the network's counts.
// Drawing, incremental redraw and picking all lay the view out with them, so a node is painted
// and picked on the same box. Coordinates are pixels of the paint window, y downwards.

// A whole pixel from a double: truncation toward zero. NaN gives 0 and values past the int
// range are clamped, so degenerate canvases give odd pictures but never undefined behaviour.
int trunc_px(double v);

struct Point {
    int x;
    int y;
};

// Square box of a node circle
struct Box {
    int left;
    int top;
    int side;
};

// Constraint grid: the upper band, filled column by column, top to bottom
struct ConstraintGrid {
    unsigned rows;    // R, 5 to 10
    unsigned columns; // C, full columns only
    int left;         // XC, left edge of the grid
    double zoom_x;    // horizontal scale, at most 1
    double zoom_y;    // vertical scale, 5 / rows
    double scale;     // z, the smaller of the two zooms (zoom_y when equal): circles and picking
    bool too_many;    // zoom_x (magnified) below 0.1: the grid is not drawn, cannot be picked
    double magnify;   // the view's zoom: every position and size of the picture times this
};

// Label area: one cluster (column of value circles) per variable
struct LabelArea {
    int left;       // XV, left edge of the clusters
    double zoom_x;  // horizontal scale of the clusters and of the label circles
    double zoom_y;  // vertical scale
    double magnify; // the view's zoom: every position and size of the picture times this
};

// Dashed capsule round one cluster
struct ClusterOutline {
    int left;       // x of the left straight side, also the left of both half ellipses
    int right;      // x of the right straight side
    int top;        // y where the straight sides start
    int bottom;     // y where they end
    int upper_top;  // top of the box of the upper half ellipse
    int lower_top;  // top of the box of the lower half ellipse
    int arc_width;  // width of both ellipse boxes
    int arc_height; // height of both ellipse boxes
};

// Laying out: m constraint nodes on a canvas W wide; n variables, variable 0 with d0 values,
// on a canvas W by H. A zoomed view lays the picture out for the unzoomed canvas W by H and
// enlarges all of it `magnify` times (spacing, circles and pick areas alike), so a zoom is a
// magnifying glass: the node under the pointer stays the same node.
ConstraintGrid layout_constraint_grid(int width, unsigned m, double magnify = 1.0);
LabelArea layout_label_area(int width, int height, unsigned n, unsigned d0, double magnify = 1.0);

// Constraint node at list position k
Box constraint_box(const ConstraintGrid& grid, unsigned k);
Point connection_start(const ConstraintGrid& grid, unsigned k); // bottom middle of its box
bool hits_constraint(const ConstraintGrid& grid, unsigned k, int x, int y);

// Label (v, a)
Box label_box(const LabelArea& area, unsigned v, unsigned a);
Point connection_end(const LabelArea& area, unsigned v, unsigned a); // top middle of its box
Point value_number_position(const LabelArea& area, unsigned v, unsigned a);
Point variable_number_position(const LabelArea& area, unsigned v);
ClusterOutline cluster_outline(const LabelArea& area, unsigned v, unsigned domain_size);
bool hits_label(const LabelArea& area, unsigned v, unsigned a, int x, int y);

// Where "Too many constraints" goes on a canvas W wide
Point too_many_position(int width);

// The label area's top (y 170) and the constraint band above it, on a view magnified so.
double label_area_top(double magnify);

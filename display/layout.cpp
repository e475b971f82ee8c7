#include "display/layout.h"

#include <climits>
#include <cmath>

namespace {

// Unscaled layout constants, pixels at scale 1
constexpr double CONSTRAINT_PITCH = 20;
constexpr double CONSTRAINT_TOP = 50;
constexpr unsigned MIN_ROWS = 5;
constexpr unsigned MAX_ROWS = 10;
constexpr double LABEL_TOP = 170;
constexpr double LABEL_PITCH = 40;
constexpr double NODE_SIDE = 10;
constexpr int SIDE_MARGIN = 40;
constexpr double TOO_MANY = 0.1;
// A press is on a node when its squared distance to the box corner is below this times scale.
constexpr double PICK_AREA = 125;

// Floor of a halved whole number (the grid and the clusters are centred this way).
int half_down(long long v) {
    long long h = v / 2;
    if (v < 0 && v % 2 != 0) --h;
    if (h < INT_MIN) return INT_MIN;
    if (h > INT_MAX) return INT_MAX;
    return static_cast<int>(h);
}

// Squared distance truncated to a whole number, compared with the pick area; on a magnified
// view the distance is measured on the unmagnified picture.
bool within_pick_area(double dx, double dy, double scale, double magnify) {
    dx /= magnify;
    dy /= magnify;
    return std::trunc(dx * dx + dy * dy) < PICK_AREA * scale;
}

// Positions of the picture before magnification
double column_x(const ConstraintGrid& g, unsigned k) {
    return g.left + CONSTRAINT_PITCH * (k / g.rows) * g.zoom_x;
}

double row_y(const ConstraintGrid& g, unsigned k) {
    return CONSTRAINT_TOP + CONSTRAINT_PITCH * (k % g.rows) * g.zoom_y;
}

double label_y(const LabelArea& area, unsigned a) {
    return LABEL_TOP + LABEL_PITCH * (a + 1.0) * area.zoom_y;
}

double label_x(const LabelArea& area, double offset) {
    return area.left + offset * area.zoom_x;
}

} // namespace

int trunc_px(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

ConstraintGrid layout_constraint_grid(int width, unsigned m, double magnify) {
    ConstraintGrid g{};
    g.magnify = magnify;
    // Rows: 20 pixels per node across the width, within 5 to 10 (a NaN from W = 0 gives 5).
    double rows = std::trunc(CONSTRAINT_PITCH * m / width);
    if (rows > MAX_ROWS) rows = MAX_ROWS;
    if (!(rows >= MIN_ROWS)) rows = MIN_ROWS;
    g.rows = static_cast<unsigned>(rows);
    // Only full columns count; a partial last column is not allowed for in the zoom.
    g.columns = m / g.rows;
    const long long grid_width = 20LL * g.columns;
    g.left = half_down(width - grid_width);
    // With no full column the quotient is +inf (or -inf on a canvas narrower than 80).
    g.zoom_x = (width - 80.0) / static_cast<double>(grid_width);
    if (g.zoom_x > 1.0) g.zoom_x = 1.0;
    // A grid that fits unscaled is centred; one that does not starts at the margin.
    if (g.zoom_x < 1.0 || g.left < SIDE_MARGIN) g.left = SIDE_MARGIN;
    g.zoom_y = 5.0 / g.rows;
    g.scale = g.zoom_x < g.zoom_y ? g.zoom_x : g.zoom_y;
    // Magnified circles may be large enough to draw where the fitted ones are not.
    g.too_many = g.zoom_x * magnify < TOO_MANY;
    return g;
}

LabelArea layout_label_area(int width, int height, unsigned n, unsigned d0, double magnify) {
    LabelArea area{};
    area.magnify = magnify;
    area.left = half_down(width - 40LL * n);
    // With one variable the divisor is 0: +inf, so full scale.
    area.zoom_x = (width - 80.0) / (40.0 * n - 40.0);
    if (area.zoom_x > 1.0) area.zoom_x = 1.0;
    if (area.zoom_x < 1.0 || area.left < SIDE_MARGIN) area.left = SIDE_MARGIN;
    // Only variable 0's domain enters; longer clusters run past the bottom and are clipped.
    area.zoom_y = (height - LABEL_TOP) / (40.0 * d0 + 80.0);
    if (area.zoom_y > 1.0) area.zoom_y = 1.0;
    return area;
}

Box constraint_box(const ConstraintGrid& grid, unsigned k) {
    const double m = grid.magnify;
    return {trunc_px(m * column_x(grid, k)), trunc_px(m * row_y(grid, k)),
            trunc_px(m * NODE_SIDE * grid.scale)};
}

Point connection_start(const ConstraintGrid& grid, unsigned k) {
    const double m = grid.magnify;
    return {trunc_px(m * (column_x(grid, k) + 5 * grid.scale)),
            trunc_px(m * (row_y(grid, k) + NODE_SIDE * grid.scale))};
}

bool hits_constraint(const ConstraintGrid& grid, unsigned k, int x, int y) {
    const double m = grid.magnify;
    return within_pick_area(x - m * column_x(grid, k), y - m * row_y(grid, k), grid.scale, m);
}

Box label_box(const LabelArea& area, unsigned v, unsigned a) {
    const double m = area.magnify;
    return {trunc_px(m * label_x(area, LABEL_PITCH * v)), trunc_px(m * label_y(area, a)),
            trunc_px(m * NODE_SIDE * area.zoom_x)};
}

Point connection_end(const LabelArea& area, unsigned v, unsigned a) {
    const double m = area.magnify;
    return {trunc_px(m * label_x(area, LABEL_PITCH * v + 5)), trunc_px(m * label_y(area, a))};
}

Point value_number_position(const LabelArea& area, unsigned v, unsigned a) {
    // Baseline 3 pixels above the circle at full scale (the text does not grow with a zoom).
    const double m = area.magnify;
    const double baseline = LABEL_TOP - 3 + LABEL_PITCH * (a + 1.0) * area.zoom_y;
    return {trunc_px(m * label_x(area, LABEL_PITCH * v)),
            trunc_px(m == 1.0 ? baseline : m * (baseline + 3) - 3)};
}

Point variable_number_position(const LabelArea& area, unsigned v) {
    const double m = area.magnify;
    return {trunc_px(m * label_x(area, LABEL_PITCH * v)),
            trunc_px(m * (LABEL_TOP + 15 * area.zoom_y))};
}

ClusterOutline cluster_outline(const LabelArea& area, unsigned v, unsigned domain_size) {
    const double zx = area.zoom_x, zy = area.zoom_y, m = area.magnify;
    const double bottom = LABEL_TOP + LABEL_PITCH * domain_size * zy + NODE_SIDE * zx;
    ClusterOutline o{};
    o.left = trunc_px(m * label_x(area, LABEL_PITCH * v - 10));
    o.right = trunc_px(m * label_x(area, LABEL_PITCH * v + 20));
    o.top = trunc_px(m * (LABEL_TOP + LABEL_PITCH * zy));
    o.bottom = trunc_px(m * bottom);
    o.upper_top = trunc_px(m * (LABEL_TOP + 20 * zy));
    o.lower_top = trunc_px(m * (bottom - 20 * zy));
    o.arc_width = trunc_px(m * 30 * zx);
    o.arc_height = trunc_px(m * 40 * zy);
    return o;
}

bool hits_label(const LabelArea& area, unsigned v, unsigned a, int x, int y) {
    const double m = area.magnify;
    return within_pick_area(x - m * label_x(area, LABEL_PITCH * v), y - m * label_y(area, a),
                            area.zoom_x, m);
}

Point too_many_position(int width) {
    return {width / 2 - 50, 100};
}

double label_area_top(double magnify) {
    return LABEL_TOP * magnify;
}

#include "display/graph_layout.h"

#include <cmath>

namespace {

// The angle constants are the graph's own, not M_PI: a variable whose angle lands on a
// quarter bound takes the side that the comparison with these very values gives.
constexpr double FULL_TURN = 6.2831854;
constexpr double QUARTER = 1.57079635;
constexpr double HALF_TURN = 3.1415927;
constexpr double THREE_QUARTERS = 4.71238905;

} // namespace

GraphCircle graph_circle(int width, int height, unsigned n) {
    // The circle fits the smaller side, so a wide window does not push it past top and bottom.
    const int side = width < height ? width : height;
    return {width / 2.0, height / 2.0, (side / 2.0) * 3.0 / 5.0, FULL_TURN / n};
}

double graph_angle(const GraphCircle& circle, unsigned i) {
    return i * circle.step;
}

Point graph_dot(const GraphCircle& circle, unsigned i) {
    const double theta = graph_angle(circle, i);
    return {trunc_px(circle.center_x - circle.radius * std::cos(theta)),
            trunc_px(circle.center_y - circle.radius * std::sin(theta))};
}

Point graph_number_position(const GraphCircle& circle, unsigned i) {
    const double theta = graph_angle(circle, i);
    const Point dot = graph_dot(circle, i);
    if (theta < QUARTER) return {dot.x - 15, dot.y - 15};
    if (theta < HALF_TURN) return {dot.x + 25, dot.y - 15};
    if (theta < THREE_QUARTERS) return {dot.x + 25, dot.y + 25};
    return {dot.x - 15, dot.y + 25};
}

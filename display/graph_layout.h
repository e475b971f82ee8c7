#pragma once
#include "display/layout.h"

// Geometry of the constraint graph: the variables as dots on a circle, variable 0 at 9
// o'clock and the rest clockwise on the screen. Pure, for drawing and tests alike.

struct GraphCircle {
    double center_x; // W / 2
    double center_y; // H / 2
    double radius;   // 0.3 of the smaller of W and H
    double step;     // angle between neighbouring variables, a full turn / n
};

GraphCircle graph_circle(int width, int height, unsigned n);

// Angle of variable i
double graph_angle(const GraphCircle& circle, unsigned i);

// Top left corner of the 10 by 10 box of variable i's dot
Point graph_dot(const GraphCircle& circle, unsigned i);

// Where variable i's number is set: outwards, by the quarter its angle lies in
Point graph_number_position(const GraphCircle& circle, unsigned i);

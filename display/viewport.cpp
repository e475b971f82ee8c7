/*
 * Keeps the zoom level and scroll offset of a canvas consistent with its window area. Virtual
 * sizes are derived from the area and level on demand, so code that changes either one first saves
 * the old sizes and then rescales the offset. Scroll changes end in scroll_to, which clamps them,
 * except at level 0 where the offset is simply zeroed. view() hands the resulting state to drawing
 * as a snapshot.
 */
#include "display/viewport.h"

#include <algorithm>
#include <cmath>

const double Viewport::levels[] = {1, 1.5, 2, 3, 4, 6, 8};
const int Viewport::level_count = sizeof levels / sizeof levels[0];

namespace {

// A virtual coordinate carried over to a canvas of another size, in proportion.
int rescale(int coordinate, int from_size, int to_size) {
    if (from_size <= 0) return 0;
    return static_cast<int>(std::lround(static_cast<double>(coordinate) * to_size / from_size));
}

} // namespace

// Corners are sorted first, then compared with a visible range that excludes its far edge: with
// left 100 and a visible width of 50, x 149 is seen and x 150 is not.
bool CanvasView::shows(int x1, int y1, int x2, int y2) const {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return x2 >= left && x1 < left + visible_width && y2 >= top && y1 < top + visible_height;
}

void Viewport::set_area(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Taken before the area changes, because the offsets still refer to these sizes.
    const int old_width = virtual_width(level_), old_height = virtual_height(level_);
    area_width_ = width;
    area_height_ = height;
    // A smaller window may no longer allow the zoom it had.
    while (level_ > 0 && (virtual_width(level_) > max_side || virtual_height(level_) > max_side))
        --level_;
    scroll_to(rescale(left_, old_width, virtual_width(level_)),
              rescale(top_, old_height, virtual_height(level_)));
}

int Viewport::virtual_width(int level) const {
    // Capping at one above max_side keeps the conversion to int in range while still failing the
    // limit tests: 20000 at zoom 2 gives 32768, not 40000.
    return static_cast<int>(std::min(area_width_ * levels[level], double(max_side) + 1));
}

int Viewport::virtual_height(int level) const {
    return static_cast<int>(std::min(area_height_ * levels[level], double(max_side) + 1));
}

bool Viewport::can_zoom_in() const {
    const int next = level_ + 1;
    return next < level_count && virtual_width(next) <= max_side &&
           virtual_height(next) <= max_side;
}

// The views' pictures hang from the top of the canvas (their rows have fixed heights), so the
// menu's zoom keeps the middle across and the top edge down where they are.
bool Viewport::zoom_in() {
    if (!can_zoom_in()) return false;
    return set_level_about_middle(level_ + 1);
}

bool Viewport::zoom_out() {
    if (!can_zoom_out()) return false;
    return set_level_about_middle(level_ - 1);
}

// The scroll bars may come or go, so the middle is taken before and after.
bool Viewport::set_level_about_middle(int level) {
    const int old_width = virtual_width(level_);
    const int middle = left_ + visible_width() / 2;
    // This already scales the top offset; the left one is then replaced. With an area 800 wide and
    // bars of 20, going from 1 to 1.5 moves the middle from 400 to 600, and left becomes 600 - 780
    // / 2 = 210.
    set_level(level, 0, 0);
    scroll_to(rescale(middle, old_width, virtual_width(level_)) - visible_width() / 2, top_);
    return true;
}

bool Viewport::zoom_about(int steps, int x, int y) {
    int level = level_;
    // Stops at the last level that fits, so asking for more steps than remain still zooms as far
    // as possible.
    for (; steps > 0 && level + 1 < level_count; --steps) {
        if (virtual_width(level + 1) > max_side || virtual_height(level + 1) > max_side) break;
        ++level;
    }
    for (; steps < 0 && level > 0; ++steps)
        --level;
    if (level == level_) return false;
    return set_level(level, x, y);
}

void Viewport::fit() {
    level_ = 0;
    left_ = top_ = 0;
}

bool Viewport::set_level(int level, int x, int y) {
    const int old_width = virtual_width(level_), old_height = virtual_height(level_);
    // The virtual point under the pointer must be computed before level_ changes. From zoom 1 to
    // 2, the point at x 100 moves to 200, so left becomes 100 and the point stays under the
    // pointer unless clamping shifts it.
    const int under_x = left_ + x, under_y = top_ + y;
    level_ = level;
    if (level_ == 0) {
        left_ = top_ = 0;
        return true;
    }
    left_ = rescale(under_x, old_width, virtual_width(level_)) - x;
    top_ = rescale(under_y, old_height, virtual_height(level_)) - y;
    scroll_to(left_, top_);
    return true;
}

bool Viewport::scroll_to(int left, int top) {
    // The limit never drops below 0, which keeps the range valid for std::clamp.
    const int max_left = std::max(virtual_width(level_) - visible_width(), 0);
    const int max_top = std::max(virtual_height(level_) - visible_height(), 0);
    left = std::clamp(left, 0, max_left);
    top = std::clamp(top, 0, max_top);
    const bool moved = left != left_ || top != top_;
    left_ = left;
    top_ = top;
    return moved;
}

bool Viewport::scroll_by(int dx, int dy) {
    return scroll_to(left_ + dx, top_ + dy);
}

int Viewport::visible_width() const {
    // The bars take room only while zoomed, and at least one pixel stays visible however small the
    // area is.
    return bars_shown() ? std::max(area_width_ - bar_size_, 1) : area_width_;
}

int Viewport::visible_height() const {
    return bars_shown() ? std::max(area_height_ - bar_size_, 1) : area_height_;
}

CanvasView Viewport::view() const {
    return {virtual_width(level_), virtual_height(level_), left_,         top_,
            visible_width(),       visible_height(),       levels[level_]};
}

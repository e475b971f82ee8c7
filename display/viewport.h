#pragma once

// Zoom and scroll of a canvas: the picture is laid out on a virtual canvas of the zoomed size,
// and the paint window shows one rectangle of it. Pure state, no X calls, so tests can drive it.

// The visible part of a virtual canvas: what one drawing call needs to know about zoom and
// scroll. Coordinates are pixels of the virtual canvas; the paint window's (0, 0) is (left, top).
struct CanvasView {
    int width;          // the virtual canvas the picture is laid out on
    int height;         //
    int left;           // top left corner of the visible part, also the scroll offset
    int top;            //
    int visible_width;  // size of the visible part (the paint window)
    int visible_height; //
    double zoom = 1.0;  // the virtual canvas's size over the window's: the picture's magnification

    // Everything of a canvas this size visible, nothing scrolled: a plain window, or a whole
    // picture drawn into a pixmap of the virtual size.
    static CanvasView whole(int width, int height) { return {width, height, 0, 0, width, height}; }

    // Whether the rectangle from (x1, y1) to (x2, y2), both corners inclusive, in any order,
    // meets the visible part.
    bool shows(int x1, int y1, int x2, int y2) const;
};

class Viewport {
  public:
    // Zoom factors offered, smallest first; 1 fits the virtual canvas to the window.
    static const double levels[];
    static const int level_count;
    // Neither side of a virtual canvas exceeds this: X coordinates are 16-bit on the wire.
    static constexpr int max_side = 32767;

    // `bar_size`: the width the scroll bars take from the window's right and bottom edges
    // while the canvas is zoomed (the window then shows less than the whole area).
    explicit Viewport(int bar_size) : bar_size_(bar_size) {}

    // The area the canvas fills with the scroll bars hidden: its size at zoom 1. Keeps the
    // scroll position in proportion.
    void set_area(int width, int height);

    // Zoom:
    double zoom() const { return levels[level_]; }
    int level() const { return level_; }
    bool can_zoom_in() const;
    bool can_zoom_out() const { return level_ > 0; }
    // One level in or out, keeping the middle of the visible part across and its top edge;
    // false at the largest zoom or at 1.
    bool zoom_in();
    bool zoom_out();
    // `steps` levels in (positive) or out (negative) keeping the virtual point under (x, y) of
    // the paint window where it is; false when nothing changed.
    bool zoom_about(int steps, int x, int y);
    void fit(); // zoom 1, nothing scrolled

    // Scroll:
    bool scroll_to(int left, int top); // clamped to the canvas; false when nothing moved
    bool scroll_by(int dx, int dy);

    // What is shown now
    bool bars_shown() const { return level_ > 0; }
    CanvasView view() const;
    // The virtual size at a level (with the current area)
    int virtual_width(int level) const;
    int virtual_height(int level) const;

  private:
    bool set_level(int level, int x, int y); // keeps the virtual point under (x, y)
    bool set_level_about_middle(int level);  // keeps the middle across and the top
    int visible_width() const;
    int visible_height() const;

    int bar_size_;       // taken by the scroll bars while zoomed
    int area_width_ = 1; // size at zoom 1
    int area_height_ = 1;
    int level_ = 0; // index into levels
    int left_ = 0;  // scroll offset
    int top_ = 0;
};

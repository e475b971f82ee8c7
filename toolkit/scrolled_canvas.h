// A scrolled canvas: a canvas with scroll bars along its right and bottom edges, shown on
// request. It is its frame's stretching part; the canvas fills it while the bars are hidden
// and leaves them a strip of bar_size pixels while they are shown.
//
// The holder knows nothing of what is drawn: its owner says how large the virtual canvas is
// and which part the canvas shows, and hears where the user moves the bars.
#pragma once

#include <FL/Fl_Group.H>

#include <functional>

class Fl_Scrollbar;

namespace tk {

class Canvas;
class Frame;

class ScrolledCanvas : public Fl_Group {
  public:
    using Scroll = std::function<void(int left, int top)>;
    static constexpr int bar_size = 16; // width of a scroll bar

    // Building: the holder becomes the frame's stretching part, with its canvas in it.
    explicit ScrolledCanvas(Frame& frame);
    Canvas& canvas() const { return *canvas_; }
    void on_scroll(Scroll scroll) { scroll_ = std::move(scroll); }

    // Size of the whole holder: the canvas's size with the bars hidden.
    int area_width() const { return w(); }
    int area_height() const { return h(); }

    // The bars: hidden, or shown for a virtual canvas of that size whose part from (left, top)
    // the canvas shows (the canvas's size is the rest).
    void hide_bars();
    void show_bars(int virtual_width, int virtual_height, int left, int top);
    bool bars_shown() const { return bars_shown_; }
    Fl_Scrollbar* horizontal_bar() const { return horizontal_; }
    Fl_Scrollbar* vertical_bar() const { return vertical_; }

    // FLTK:
    void resize(int x, int y, int w, int h) override;

  private:
    static void bar_moved(Fl_Widget*, void* self);
    void place(); // canvas and bars within the holder

    Canvas* canvas_;           // the paint window
    Fl_Scrollbar* horizontal_; // along the bottom
    Fl_Scrollbar* vertical_;   // along the right
    bool bars_shown_ = false;  // whether the bars take their strips
    Scroll scroll_;            // told the bars' new position
};

} // namespace tk

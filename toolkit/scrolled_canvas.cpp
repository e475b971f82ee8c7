/*
 * Holds a canvas with a scroll bar below it and one to its right, both hidden until show_bars() is
 * called. Moving a bar only reports the new position through scroll_; the canvas widget stays
 * where it is. place() sets the geometry of all three and runs on each resize and whenever the
 * bars appear or go.
 */
#include "toolkit/scrolled_canvas.h"

#include "toolkit/canvas.h"
#include "toolkit/frame.h"

#include <FL/Fl_Scrollbar.H>

namespace tk {

namespace {
const int bar_step = 20; // pixels per click on a bar's arrow
}

ScrolledCanvas::ScrolledCanvas(Frame& frame) : Fl_Group(0, 0, frame.w(), frame.h()) {
    end();
    canvas_ = new Canvas(*this);
    horizontal_ = new Fl_Scrollbar(0, 0, 1, 1);
    vertical_ = new Fl_Scrollbar(0, 0, 1, 1);
    horizontal_->type(FL_HORIZONTAL);
    for (Fl_Scrollbar* bar : {horizontal_, vertical_}) {
        bar->linesize(bar_step);
        bar->callback(bar_moved, this);
        bar->hide();
        add(bar);
    }
    frame.add_part(this, true);
}

void ScrolledCanvas::hide_bars() {
    if (!bars_shown_) return;
    bars_shown_ = false;
    horizontal_->hide();
    vertical_->hide();
    place();
}

void ScrolledCanvas::show_bars(int virtual_width, int virtual_height, int left, int top) {
    if (!bars_shown_) {
        bars_shown_ = true;
        horizontal_->show();
        vertical_->show();
        place();
    }
    // The visible span leaves out the strip taken by the other bar, as the canvas size in place()
    // does.
    horizontal_->value(left, w() - bar_size, 0, virtual_width);
    vertical_->value(top, h() - bar_size, 0, virtual_height);
}

void ScrolledCanvas::bar_moved(Fl_Widget*, void* self) {
    ScrolledCanvas* holder = static_cast<ScrolledCanvas*>(self);
    // Both positions are passed whichever bar moved.
    if (holder->scroll_) holder->scroll_(holder->horizontal_->value(), holder->vertical_->value());
}

void ScrolledCanvas::resize(int x, int y, int w, int h) {
    Fl_Widget::resize(x, y, w, h); // the children are placed by place(), not scaled
    place();
}

void ScrolledCanvas::place() {
    const int bar = bars_shown_ ? bar_size : 0;
    // Kept at 1 or more, so a group smaller than a bar never gives its children a zero or negative
    // size.
    const int inner_w = w() - bar > 1 ? w() - bar : 1, inner_h = h() - bar > 1 ? h() - bar : 1;
    horizontal_->resize(x(), y() + inner_h, inner_w, bar_size);
    vertical_->resize(x() + inner_w, y(), bar_size, inner_h);
    canvas_->resize(x(), y(), inner_w, inner_h);
    redraw();
}

} // namespace tk

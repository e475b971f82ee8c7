// A panel: a strip of items on a frame, laid out in rows from left to right. An item that
// would pass the right edge, or one that follows new_row(), starts a new row.
//
// F1 (or the Help key) over an item with a help key shows its spot help.
// Return and Tab in a text field move the caret to the next text field of the panel.
#pragma once

#include <FL/Fl_Group.H>

#include <vector>

namespace tk {

class Frame;
class Item;

class Panel : public Fl_Group {
  public:
    // Building: the panel becomes the frame's next part, as wide as the frame.
    explicit Panel(Frame& frame);
    Frame& frame() const { return frame_; }

    // Layout of the items:
    void new_row();             // the next item starts a new row
    void place(Item* item);     // called by each item as it is made
    int content_width() const;  // width that holds every item, margins included
    int content_height() const; // height that holds every item
    void fit_height();          // the panel's height becomes content_height()
    void fit();                 // width and height fit the items

    // Wrapping: a wrapping panel lays its items out again for every width the frame gives it
    // (rows broken where the items no longer fit), so that a narrow window shows them all.
    void set_wraps(bool on) { wraps_ = on; }
    bool wraps() const { return wraps_; }
    void wrap_to(int width); // the items laid out for this width; the height follows

    // Growing: once the items are placed and the panel fitted, one item (a list) can take
    // the width and height that the frame gives the panel beyond that size; the items below
    // it move down with its bottom edge, the others keep their places.
    void set_growing(Item* item);
    int natural_width() const;  // the width that holds the items at their own sizes
    int natural_height() const; // the same for the height
    void resize(int x, int y, int w, int h) override;

    // Text fields:
    void next_field(Fl_Widget* from); // caret to the text field after `from` (wraps)

    int handle(int event) override;

  private:
    Item* item_under_mouse() const;
    void flow(Item* item, bool row_break); // places the item after the ones before it

    Frame& frame_;             // the frame the panel lies on
    int next_x_;               // where the next item goes, relative to the panel
    int row_y_;                // top of the current row
    int row_height_ = 0;       // tallest item of the current row
    bool row_break_ = false;   // new_row() was asked for
    std::vector<bool> breaks_; // per item, in order: new_row() came before it
    bool wraps_ = false;       // lays itself out again when the frame's width changes
    struct Place {
        Fl_Widget* item;
        int x, y; // relative to the panel, at the natural size
    };
    Item* growing_ = nullptr; // the item that takes the room beyond the natural size
    int natural_w_ = 0, natural_h_ = 0;
    int growing_w_ = 0, growing_h_ = 0; // the growing item's own size
    std::vector<Place> places_;         // every item's place at the natural size
};

// Margins and spacing of the panel.
const int panel_margin = 8;
const int panel_spacing = 12;    // between two items of a row
const int panel_row_spacing = 6; // between two rows

} // namespace tk

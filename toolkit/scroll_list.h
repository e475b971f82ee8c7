// A scrolling list: a label and a list of rows, each a text and an optional 16 x 16 one-bit
// glyph; at most one row is selected. Rows are numbered from 0.
//
// The notify procedure gets the row's text and whether it was selected or deselected. It runs
// at every release of a click on a row, so choosing the selected row again selects it again
// (a double click gives two selections).
#pragma once

#include "toolkit/item.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class Fl_Bitmap;
class Fl_Hold_Browser;

namespace tk {

class ListBrowser;

class ScrollList : public Item {
  public:
    using Notify = std::function<void(const std::string& text, bool selected)>;

    // What the rows hold: the height of a row depends on it.
    enum class RowKind { text, text_and_glyph };

    // Building: exactly `rows` whole rows of `kind` shown, `width` pixels wide.
    ScrollList(Panel& panel, const std::string& label, int rows, int width, Notify notify = {},
               RowKind kind = RowKind::text);
    ~ScrollList() override;

    // The list takes the size, its label keeping its own: more rows show in a taller one.
    void grow_to(int width, int height) override;

    // Rows:
    int count() const;
    std::string text(int row) const;                      // "" past the end
    void set_row(int row, const std::string& text);       // a row past the end is added at the end
    void set_glyph(int row, const unsigned char* bits16); // null takes the glyph away
    void insert(int row, const std::string& text);        // before `row`; past the end appends
    void remove(int row);
    void clear();

    // Selection (no notify):
    int selected() const; // -1 when none
    void select(int row); // -1 deselects

    // For scripted clicks: the window y of a row's middle (the row must be scrolled into view).
    int row_middle_y(int row) const;
    // What the list shows: rows that fit wholly inside it, and the height of its first row
    // (0 when empty).
    double rows_in_view() const;
    int first_row_height() const;
    Fl_Hold_Browser* browser() const;

  private:
    static void clicked(Fl_Widget*, void* self);

    ListBrowser* browser_;  // the FLTK browser
    int last_selected_ = 0; // browser line selected before a click, 0 none
    std::map<const unsigned char*, std::unique_ptr<Fl_Bitmap>> glyphs_; // one per glyph bits
    Notify notify_; // run with the row's text and select/deselect
};

} // namespace tk

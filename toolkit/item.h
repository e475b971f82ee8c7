// The common part of every panel item: its place on the panel, its active state and its
// spot-help key. An item is a group of FLTK widgets (its label and its controls) that the
// panel places as one block.
#pragma once

#include <FL/Fl_Group.H>

#include <string>

class Fl_Box;

namespace tk {

class Panel;

class Item : public Fl_Group {
  public:
    // Spot help: a key such as "vorix:Run Button"; F1 over the item shows its text.
    void set_help(const std::string& key) { help_key_ = key; }
    const std::string& help_key() const { return help_key_; }

    // State and place:
    void set_active(bool on); // an inactive item is greyed and takes no input
    bool is_active() const { return active() != 0; }
    void move_to(int x, int y); // relative to the panel's top left corner
    int panel_x() const;        // left edge relative to the panel
    int panel_y() const;        // top edge relative to the panel
    Panel& panel() const { return panel_; }
    // Lays the item's parts out again to be at most `width` wide where it can (check boxes
    // go on a second row); most items keep their one layout.
    virtual void fit_width(int width) { (void)width; }
    // Takes a size given by the panel, larger than its own (a list shows more rows); most
    // items keep theirs.
    virtual void grow_to(int width, int height) {
        (void)width;
        (void)height;
    }

  protected:
    explicit Item(Panel& panel);
    // Ends the item: sizes it to its widgets and lets the panel place it.
    void finish();
    // A label box at x (relative to the item) for a text at the item's left; returns its width.
    int add_label(const std::string& text, int x, int height);
    // Width of a text in the panel's font.
    static int text_width(const std::string& text);

    Panel& panel_; // the panel the item lives on

  private:
    std::string help_key_; // spot-help key, may be empty
};

// Heights and gaps shared by the items.
const int item_height = 25; // one line of controls
const int item_gap = 6;     // between a label and its controls

} // namespace tk

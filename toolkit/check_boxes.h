// Check boxes: a label and a row of named boxes, each on or off by itself.
#pragma once

#include "toolkit/item.h"

#include <functional>
#include <string>
#include <vector>

class Fl_Check_Button;

namespace tk {

class CheckBoxes : public Item {
  public:
    using Notify = std::function<void(int box, bool on)>;

    // Building: every box starts off. A box may have an empty name.
    CheckBoxes(Panel& panel, const std::string& label, const std::vector<std::string>& boxes,
               Notify notify = {});

    // Boxes:
    bool value(int box) const;
    void set_value(int box, bool on); // no notify
    int count() const { return static_cast<int>(boxes_.size()); }
    Fl_Check_Button* box(int index) const { return boxes_.at(index); }

    // The boxes wrap to further rows, under the first box, when the width asks for it.
    void fit_width(int width) override;

  private:
    static void changed(Fl_Widget* box, void* self);

    std::vector<Fl_Check_Button*> boxes_; // one per name
    int boxes_left_ = 0;                  // x of the first box, after the label
    Notify notify_;                       // run with the box that changed
};

} // namespace tk

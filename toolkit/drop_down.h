// A drop-down choice: a label and a button that shows the entry chosen and pops up the list of
// entries. The value is the index of the entry shown.
#pragma once

#include "toolkit/item.h"

#include <functional>
#include <string>
#include <vector>

class Fl_Choice;

namespace tk {

class DropDown : public Item {
  public:
    using Notify = std::function<void(int value)>;

    // Building: the first entry is shown.
    DropDown(Panel& panel, const std::string& label, const std::vector<std::string>& entries,
             Notify notify = {});

    // Value:
    int value() const;
    void set_value(int index); // no notify
    Fl_Choice* widget() const { return choice_; }

  private:
    static void changed(Fl_Widget*, void* self);

    Fl_Choice* choice_; // the FLTK choice
    Notify notify_;     // run with the new value
};

} // namespace tk

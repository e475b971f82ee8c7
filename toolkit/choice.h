// An exclusive choice: a label and a row of round buttons of which exactly one is on.
// The value is the index of the button that is on.
#pragma once

#include "toolkit/item.h"

#include <functional>
#include <string>
#include <vector>

class Fl_Round_Button;

namespace tk {

class Choice : public Item {
  public:
    using Notify = std::function<void(int value)>;

    // Building: the first entry is on.
    Choice(Panel& panel, const std::string& label, const std::vector<std::string>& entries,
           Notify notify = {});

    // Value:
    int value() const;         // index of the entry that is on
    void set_value(int index); // no notify
    int count() const { return static_cast<int>(buttons_.size()); }
    Fl_Round_Button* button(int index) const { return buttons_.at(index); }

  private:
    static void changed(Fl_Widget*, void* self);

    std::vector<Fl_Round_Button*> buttons_; // one per entry
    Notify notify_;                         // run with the new value
};

} // namespace tk

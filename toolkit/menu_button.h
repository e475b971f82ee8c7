// A menu button: a labelled button that pops up a command menu; the notify procedure gets
// the text of the chosen entry.
#pragma once

#include "toolkit/item.h"

#include <functional>
#include <string>
#include <vector>

class Fl_Menu_Button;

namespace tk {

class MenuButton : public Item {
  public:
    using Notify = std::function<void(const std::string& entry)>;

    // Building: `shortcuts` gives the entries, in order, their keys (FLTK key codes such as
    // FL_CTRL + 'o', 0 for none), shown beside them; an entry's key chooses it while the
    // pointer is over the menu button's window.
    MenuButton(Panel& panel, const std::string& label, const std::vector<std::string>& entries,
               Notify notify = {}, const std::vector<int>& shortcuts = {});

    // A submenu: the entry (made as "Name/" in `entries`: a trailing slash) holds `items`,
    // replacing what it held; choosing item i runs `chosen` with i. Without items the entry
    // is greyed.
    void set_submenu(const std::string& entry, const std::vector<std::string>& items,
                     std::function<void(int item)> chosen);
    std::vector<std::string> submenu_items(const std::string& entry) const;

    // Use:
    void choose(const std::string& entry); // acts as if the user chose the entry
    Fl_Menu_Button* widget() const { return menu_; }

  private:
    static void chosen(Fl_Widget*, void* self);
    static void submenu_chosen(Fl_Widget* menu, void* item);

    Fl_Menu_Button* menu_;                         // the FLTK menu button
    Notify notify_;                                // run with the chosen entry's text
    std::function<void(int item)> submenu_notify_; // run with a submenu item's number
};

} // namespace tk

/*
 * Wraps an Fl_Menu_Button whose picks are reported in two ways. Plain entries have no callback of
 * their own, so FLTK runs the menu's, chosen(), which passes on the label. Submenu items carry
 * submenu_chosen() and their index instead. A submenu starts empty and greyed until set_submenu()
 * fills it.
 */
#include "toolkit/menu_button.h"

#include <FL/Fl_Menu_Button.H>

#include <cstdint>

namespace tk {

namespace {
// FLTK reads '/', '&', '_' and '\' in menu texts as structure; entries are plain text.
std::string plain_menu_text(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        // "Load/Save" becomes "Load\/Save", one entry rather than Save inside a submenu Load.
        if (c == '/' || c == '&' || c == '_' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}
} // namespace

MenuButton::MenuButton(Panel& panel, const std::string& label,
                       const std::vector<std::string>& entries, Notify notify,
                       const std::vector<int>& shortcuts)
    : Item(panel), notify_(std::move(notify)) {
    menu_ = new Fl_Menu_Button(0, 0, text_width(label) + 40, item_height);
    menu_->copy_label(label.c_str());
    for (size_t i = 0; i < entries.size(); i++) {
        // A trailing slash marks a submenu: "Recent/" is added as "Recent", without the slash. It
        // must go before escaping, which would make it part of the text.
        const bool submenu = !entries[i].empty() && entries[i].back() == '/';
        const std::string text =
            plain_menu_text(submenu ? entries[i].substr(0, entries[i].size() - 1) : entries[i]);
        // The shortcut list may be shorter than the entries; the rest get 0, no shortcut.
        menu_->add(text.c_str(), i < shortcuts.size() ? shortcuts[i] : 0, nullptr, nullptr,
                   submenu ? FL_SUBMENU | FL_MENU_INACTIVE : 0);
    }
    menu_->callback(chosen, this);
    finish();
}

void MenuButton::set_submenu(const std::string& entry, const std::vector<std::string>& items,
                             std::function<void(int item)> chosen) {
    // One action serves the whole button, so a call for another entry replaces it.
    submenu_notify_ = std::move(chosen);
    const std::string path = plain_menu_text(entry);
    int at = menu_->find_index(path.c_str());
    if (at < 0) return;
    // The submenu's items follow its entry, up to the empty item that ends them.
    while (menu_->menu()[at + 1].label())
        menu_->remove(at + 1);
    for (size_t i = 0; i < items.size(); i++)
        menu_->add((path + "/" + plain_menu_text(items[i])).c_str(), 0, submenu_chosen,
                   reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
    at = menu_->find_index(path.c_str());
    const int flags = menu_->mode(at);
    // Only the inactive bit changes; the submenu bit in the flags must survive.
    menu_->mode(at, items.empty() ? flags | FL_MENU_INACTIVE : flags & ~FL_MENU_INACTIVE);
}

std::vector<std::string> MenuButton::submenu_items(const std::string& entry) const {
    std::vector<std::string> items;
    const int at = menu_->find_index(plain_menu_text(entry).c_str());
    if (at < 0) return items;
    for (const Fl_Menu_Item* item = &menu_->menu()[at + 1]; item->label(); ++item)
        items.push_back(item->label());
    return items;
}

void MenuButton::submenu_chosen(Fl_Widget* menu, void* item) {
    // The item's data holds the index, so the button comes from the menu widget's own data, set in
    // the constructor.
    MenuButton* button = static_cast<MenuButton*>(menu->user_data());
    if (button->submenu_notify_)
        button->submenu_notify_(static_cast<int>(reinterpret_cast<std::intptr_t>(item)));
}

void MenuButton::choose(const std::string& entry) {
    for (int i = 0; i < menu_->size(); i++) {
        const Fl_Menu_Item& item = menu_->menu()[i];
        // The array is flat and includes submenu items and the unlabelled ends of submenus, hence
        // the null test. The first match is picked, which runs its callback as a user's pick
        // would.
        if (item.label() && entry == item.label()) {
            menu_->picked(&item);
            return;
        }
    }
}

void MenuButton::chosen(Fl_Widget*, void* self) {
    MenuButton* button = static_cast<MenuButton*>(self);
    const Fl_Menu_Item* item = button->menu_->mvalue();
    if (item && item->label() && button->notify_) button->notify_(item->label());
}

} // namespace tk

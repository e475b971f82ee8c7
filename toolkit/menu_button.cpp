#include "toolkit/menu_button.h"

#include <FL/Fl_Menu_Button.H>

namespace tk {

namespace {
// FLTK reads '/', '&', '_' and '\' in menu texts as structure; entries are plain text.
std::string plain_menu_text(const std::string& text) {
    std::string escaped;
    for (char c : text) {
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
    for (size_t i = 0; i < entries.size(); i++)
        menu_->add(plain_menu_text(entries[i]).c_str(), i < shortcuts.size() ? shortcuts[i] : 0,
                   nullptr);
    menu_->callback(chosen, this);
    finish();
}

void MenuButton::choose(const std::string& entry) {
    for (int i = 0; i < menu_->size(); i++) {
        const Fl_Menu_Item& item = menu_->menu()[i];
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

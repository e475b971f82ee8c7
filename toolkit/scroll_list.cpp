#include "toolkit/scroll_list.h"

#include "toolkit/bitmap.h"

#include <FL/Fl.H>
#include <FL/Fl_Bitmap.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace tk {

// Fl_Hold_Browser draws a row's glyph before it sets the text colour, so the first row's glyph
// took whatever colour was current; setting the colour first makes every glyph visible.
class ListBrowser : public Fl_Hold_Browser {
  public:
    ListBrowser(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {}

    // Window y of the middle of a browser line (1-based), for scripted clicks.
    int line_middle_y(int line) const {
        int bx, by, bw, bh;
        bbox(bx, by, bw, bh);
        int y = by - position();
        void* item = item_first();
        for (int i = 1; item && i < line; i++, item = item_next(item))
            y += item_height(item);
        return item ? y + item_height(item) / 2 : -1;
    }

    // Height of a row as the browser measures it: one probe row of that kind is added,
    // measured and taken away again.
    int row_height(ScrollList::RowKind kind) {
        static const unsigned char blank[2 * 16] = {};
        Fl_Bitmap probe(blank, 16, 16);
        add("Xg");
        if (kind == ScrollList::RowKind::text_and_glyph) icon(1, &probe);
        const int height = item_height(item_first());
        icon(1, nullptr);
        clear();
        return height;
    }

    int first_height() const {
        void* item = item_first();
        return item ? item_height(item) : 0;
    }

    // Height of the area the rows are drawn in.
    int rows_area_height() const {
        int bx, by, bw, bh;
        bbox(bx, by, bw, bh);
        return bh;
    }

  protected:
    void item_draw(void* item, int x, int y, int w, int h) const override {
        Fl_Color text = active_r() ? textcolor() : fl_inactive(textcolor());
        fl_color(item_selected(item) ? fl_contrast(text, selection_color()) : text);
        Fl_Hold_Browser::item_draw(item, x, y, w, h);
    }
};

ScrollList::ScrollList(Panel& panel, const std::string& label, int rows, int width, Notify notify,
                       RowKind kind)
    : Item(panel), notify_(std::move(notify)) {
    int x = add_label(label, 0, item_height);
    if (x) x += item_gap;
    browser_ = new ListBrowser(x, 0, width, 100);
    // Only a vertical scroll bar: a horizontal one would cover part of the last row.
    browser_->has_scrollbar(Fl_Browser_::VERTICAL);
    browser_->hscrollbar.hide(); // as the first drawing will leave it
    // The rows' area is the browser less its border and margins: measured, then made to hold
    // exactly `rows` rows.
    const int row = browser_->row_height(kind);
    browser_->size(width, rows * row + Fl::box_dh(browser_->box()));
    const int frame = browser_->h() - browser_->rows_area_height();
    browser_->size(width, rows * row + frame);
    browser_->when(FL_WHEN_RELEASE_ALWAYS);
    browser_->callback(clicked, this);
    finish();
}

void ScrollList::grow_to(int width, int height) {
    const int label_w = browser_->x() - x();
    browser_->resize(browser_->x(), browser_->y(), std::max(width - label_w, 20),
                     std::max(height, 20));
    Fl_Widget::resize(x(), y(), width, height);
    browser_->redraw();
}

ScrollList::~ScrollList() {
    clear();
}

int ScrollList::count() const {
    return browser_->size();
}

std::string ScrollList::text(int row) const {
    if (row < 0 || row >= count()) return "";
    const char* text = browser_->text(row + 1);
    return text ? text : "";
}

void ScrollList::set_row(int row, const std::string& text) {
    if (row < 0) return;
    if (row >= count())
        browser_->add(text.c_str());
    else
        browser_->text(row + 1, text.c_str());
}

void ScrollList::set_glyph(int row, const unsigned char* bits16) {
    if (row < 0 || row >= count()) return;
    if (!bits16) {
        browser_->icon(row + 1, nullptr);
        return;
    }
    std::unique_ptr<Fl_Bitmap>& glyph = glyphs_[bits16];
    if (!glyph) glyph.reset(make_bitmap(bits16, 16, 16));
    browser_->icon(row + 1, glyph.get());
}

void ScrollList::insert(int row, const std::string& text) {
    if (row < 0) row = 0;
    if (row >= count())
        browser_->add(text.c_str());
    else
        browser_->insert(row + 1, text.c_str());
    last_selected_ = browser_->value();
}

void ScrollList::remove(int row) {
    if (row < 0 || row >= count()) return;
    browser_->remove(row + 1);
    last_selected_ = browser_->value();
}

void ScrollList::clear() {
    // The browser does not own its glyphs; drop them from the rows before they go.
    for (int line = 1; line <= browser_->size(); line++)
        browser_->icon(line, nullptr);
    browser_->clear();
    last_selected_ = 0;
}

int ScrollList::selected() const {
    return browser_->value() - 1;
}

void ScrollList::select(int row) {
    if (row >= 0 && row < count())
        browser_->value(row + 1);
    else
        browser_->deselect();
    last_selected_ = browser_->value();
}

int ScrollList::row_middle_y(int row) const {
    return browser_->line_middle_y(row + 1);
}

double ScrollList::rows_in_view() const {
    const int row = first_row_height();
    return row > 0 ? static_cast<double>(browser_->rows_area_height()) / row : 0;
}

int ScrollList::first_row_height() const {
    return browser_->first_height();
}

Fl_Hold_Browser* ScrollList::browser() const {
    return browser_;
}

void ScrollList::clicked(Fl_Widget*, void* self) {
    ScrollList* list = static_cast<ScrollList*>(self);
    int before = list->last_selected_, now = list->browser_->value();
    list->last_selected_ = now;
    if (!list->notify_) return;
    // Copy the texts first: the notify procedure may change the rows.
    std::string old_text = before > 0 ? list->text(before - 1) : "";
    std::string new_text = now > 0 ? list->text(now - 1) : "";
    if (before > 0 && before != now) list->notify_(old_text, false);
    if (now > 0) list->notify_(new_text, true);
}

} // namespace tk

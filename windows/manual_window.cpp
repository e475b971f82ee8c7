// The user's manual window "VORIX: User's Manual": "manual.doc" read-only, paged by the number
// of lines the text window shows whole, so that no line is skipped or cut. The manual is laid
// out in pages of 40 lines (its contents count them, every chapter starts on one): paging
// stops at every page start, so a chapter always opens at the top of the window, and a
// window too short for a whole page shows it in parts.
#include "windows/manual_window.h"

#include "windows/dialog_bitmaps/exit_button.h"
#include "windows/dialog_bitmaps/manual_icon.h"
#include "windows/dialog_bitmaps/page_down_button.h"
#include "windows/dialog_bitmaps/page_up_button.h"
#include "toolkit/toolkit.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr int MANUAL_ROWS = 40;
constexpr int MANUAL_COLUMNS = 80;
constexpr int MANUAL_POINTS = 14;
constexpr int SMALLEST_POINTS = 11;
const char* const MANUAL_FILE = "manual.doc";
constexpr int MANUAL_PAGE_LINES = 40;

// Paging counts lines on the screen (a narrow window wraps the text's lines): a page of the
// manual starts at the screen line of its first text line, and its parts every `shown` lines
// from there, the last part ending at the next page's start.
struct PageLines {
    int start; // screen line where the page of the top line starts
    int next;  // screen line where the page after it starts
    int page;  // from 0
};

PageLines page_lines(const tk::TextWindow& text, int top) {
    const int page = (text.text_line_of(top) - 1) / MANUAL_PAGE_LINES;
    return {text.display_line_of(page * MANUAL_PAGE_LINES + 1),
            text.display_line_of((page + 1) * MANUAL_PAGE_LINES + 1), page};
}

int next_page_top(const tk::TextWindow& text, int top, int shown) {
    const PageLines lines = page_lines(text, top);
    const int part = lines.start + ((top - lines.start) / shown + 1) * shown;
    return std::min(part, lines.next);
}

int previous_page_top(const tk::TextWindow& text, int top, int shown) {
    const PageLines lines = page_lines(text, top);
    if (top > lines.start) return lines.start + (top - lines.start - 1) / shown * shown;
    if (lines.page == 0) return 1;
    const int previous = text.display_line_of((lines.page - 1) * MANUAL_PAGE_LINES + 1);
    return previous + (lines.start - 1 - previous) / shown * shown;
}

// The page number at the end of a contents line ("  3. Windows and controls .....   6").
int contents_page(const std::string& line) {
    const std::size_t dots = line.find("...");
    if (dots == std::string::npos) return 0;
    std::size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[end]))) return 0;
    std::size_t begin = end;
    while (begin > dots && std::isdigit(static_cast<unsigned char>(line[begin - 1])))
        --begin;
    return std::atoi(line.substr(begin, end - begin + 1).c_str());
}

} // namespace

ManualWindow::ManualWindow() {
    manualframe = new tk::Frame(nullptr, "VORIX: User's Manual");
    helpsw = new tk::TextWindow(*manualframe, MANUAL_ROWS, MANUAL_COLUMNS);
    set_font();
    // An unreadable file leaves the text window's own message in place; the program goes on.
    helpsw->load(MANUAL_FILE);
    manualpanel = new tk::Panel(*manualframe);
    tk::Button* up =
        new tk::Button(*manualpanel, page_up_button_bits, FL_BLACK, [this] { manual_prev_page(); });
    tk::Button* down = new tk::Button(*manualpanel, page_down_button_bits, FL_BLACK,
                                      [this] { manual_next_page(); });
    tk::Button* exit =
        new tk::Button(*manualpanel, exit_button_bits, FL_BLACK, [this] { exit_manual(); });
    up->widget()->tooltip("Page up");
    down->widget()->tooltip("Page down");
    exit->widget()->tooltip("Close the manual");
    find_field = new tk::TextField(*manualpanel, "Find:", 14);
    // Last in the row: a longer note ("... not found") has room to grow.
    page_indicator = new tk::Message(*manualpanel, "Page 99 of 99");
    find_field->set_return_action([this] { find_next(); });
    helpsw->on_scrolled([this] { show_page_indicator(); });
    helpsw->on_line_clicked(
        [this](int, const std::string& line) { return open_contents_line(line); });
    manualframe->set_icon(manual_icon_bits);
    manualframe->close_on_escape(true);
    manualpanel->fit();
    // The buttons, Find and the page indicator in one row when the window is wide enough, in
    // more rows when it is narrower: the second fit has the rows of the final width.
    manualpanel->set_wraps(true);
    manualframe->fit();
    manualframe->fit();
    // On a screen too low for a page of 14-point lines (1366 x 768), a smaller size keeps the
    // page whole; the window still fits the screen when it opens, whatever the size.
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    for (int points = MANUAL_POINTS - 1; points >= SMALLEST_POINTS && manualframe->h() > sh - 40;
         --points) {
        helpsw->set_font(helpsw->textfont(), points);
        manualframe->fit();
    }
    show_page_indicator();
}

int ManualWindow::page_count() const {
    return std::max((helpsw->text_line_count() + MANUAL_PAGE_LINES - 1) / MANUAL_PAGE_LINES, 1);
}

int ManualWindow::page_shown() const {
    return std::min(page_lines(*helpsw, helpsw->top_line()).page + 1, page_count());
}

void ManualWindow::show_page(int page) {
    page = std::max(1, std::min(page, page_count()));
    helpsw->scroll_to_line(helpsw->display_line_of((page - 1) * MANUAL_PAGE_LINES + 1));
    show_page_indicator();
}

bool ManualWindow::open_contents_line(const std::string& line) {
    const int page = contents_page(line);
    if (page <= 0 || page > page_count()) return false;
    show_page(page);
    return true;
}

void ManualWindow::find_next() {
    const std::string what = find_field->value();
    if (what.empty()) return;
    if (helpsw->find_next(what))
        show_page_indicator();
    else
        show_page_indicator("\"" + what + "\" not found");
}

void ManualWindow::show_page_indicator(const std::string& note) {
    const std::string text = note.empty() ? "Page " + std::to_string(page_shown()) + " of " +
                                                std::to_string(page_count())
                                          : note;
    if (page_indicator->text() != text) page_indicator->set_text(text);
}

// Roman 14 when the server has it; otherwise the text keeps the window's own font.
void ManualWindow::set_font() {
    if (tk::find_font(tk::FontFamily::roman, tk::FontStyle::normal, MANUAL_POINTS))
        helpsw->set_font(FL_TIMES, MANUAL_POINTS);
    else
        helpsw->set_font(manualframe->labelfont(), MANUAL_POINTS);
}

void ManualWindow::manual_next_page() {
    const int top = next_page_top(*helpsw, helpsw->top_line(), helpsw->whole_line_count());
    // Past the last line there is nothing to page to.
    if (top <= helpsw->display_line_count()) helpsw->scroll_to_line(top);
    show_page_indicator();
}

void ManualWindow::manual_prev_page() {
    helpsw->scroll_to_line(
        previous_page_top(*helpsw, helpsw->top_line(), helpsw->whole_line_count()));
    show_page_indicator();
}

void ManualWindow::exit_manual() {
    manualframe->hide();
}

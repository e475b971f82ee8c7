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

namespace {

constexpr int MANUAL_ROWS = 40;
constexpr int MANUAL_COLUMNS = 80;
constexpr int MANUAL_POINTS = 14;
constexpr int SMALLEST_POINTS = 11;
const char* const MANUAL_FILE = "manual.doc";
constexpr int MANUAL_PAGE_LINES = 40;

// Where paging goes from the top line `top` with `shown` lines in the window: the next (or
// previous) part of a manual page, the parts of a page starting every `shown` lines from it.
int page_start_of(int top) {
    return (top - 1) / MANUAL_PAGE_LINES * MANUAL_PAGE_LINES + 1;
}

int next_page_top(int top, int shown) {
    const int page = page_start_of(top);
    const int part = page + ((top - page) / shown + 1) * shown;
    return std::min(part, page + MANUAL_PAGE_LINES);
}

int previous_page_top(int top, int shown) {
    const int page = page_start_of(top);
    if (top > page) return page + (top - page - 1) / shown * shown;
    if (page == 1) return 1;
    const int previous = page - MANUAL_PAGE_LINES;
    return previous + (MANUAL_PAGE_LINES - 1) / shown * shown;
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
    manualframe->set_icon(manual_icon_bits);
    manualframe->close_on_escape(true);
    manualpanel->fit();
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
}

// Roman 14 when the server has it; otherwise the text keeps the window's own font.
void ManualWindow::set_font() {
    if (tk::find_font(tk::FontFamily::roman, tk::FontStyle::normal, MANUAL_POINTS))
        helpsw->set_font(FL_TIMES, MANUAL_POINTS);
    else
        helpsw->set_font(manualframe->labelfont(), MANUAL_POINTS);
}

void ManualWindow::manual_next_page() {
    const int top = next_page_top(helpsw->top_line(), helpsw->whole_line_count());
    // Past the last line there is nothing to page to.
    if (top <= helpsw->text_line_count()) helpsw->scroll_to_line(top);
}

void ManualWindow::manual_prev_page() {
    helpsw->scroll_to_line(previous_page_top(helpsw->top_line(), helpsw->whole_line_count()));
}

void ManualWindow::exit_manual() {
    manualframe->hide();
}

// The user's manual window "VORIX: User's Manual": "manual.doc" read-only, paged by the number
// of lines the text window shows whole, so that no line is skipped or cut.
#include "windows/application.h"

#include "windows/dialog_bitmaps/exit_button.h"
#include "windows/dialog_bitmaps/manual_icon.h"
#include "windows/dialog_bitmaps/page_down_button.h"
#include "windows/dialog_bitmaps/page_up_button.h"
#include "toolkit/toolkit.h"

#include <FL/Fl_Button.H>

namespace {

constexpr int MANUAL_ROWS = 40;
constexpr int MANUAL_COLUMNS = 80;
constexpr int MANUAL_POINTS = 14;
const char* const MANUAL_FILE = "manual.doc";

} // namespace

void VorixApp::createManualWindow() {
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
    manualpanel->fit();
    manualframe->fit();
}

// Roman 14 when the server has it; otherwise the text keeps the window's own font.
void VorixApp::set_font() {
    if (tk::find_font(tk::FontFamily::roman, tk::FontStyle::normal, MANUAL_POINTS))
        helpsw->set_font(FL_TIMES, MANUAL_POINTS);
    else
        helpsw->set_font(manualframe->labelfont(), MANUAL_POINTS);
}

void VorixApp::manual_next_page() {
    helpsw->scroll_lines(helpsw->whole_line_count());
}

void VorixApp::manual_prev_page() {
    helpsw->scroll_lines(-helpsw->whole_line_count());
}

void VorixApp::exit_manual() {
    manualframe->hide();
}

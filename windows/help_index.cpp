// The help index "VORIX:Help Index": a list of the help topics; choosing one shows its spot help.
#include "windows/help_windows.h"

#include "windows/help_index.h"

#include <string>

#include "windows/dialog_bitmaps/exit_button.h"
#include "windows/dialog_bitmaps/index_icon.h"
#include "toolkit/toolkit.h"

#include <FL/Fl_Button.H>

// Each name is inserted at the top of the list, so the list shows them from the last to the first.
const char* const topics[] = {
    "Sideways Model",
    "Step Button",
    "Stable Model",
    "Run Button",
    "Restart Button",
    "Recording the Network",
    "Pause Button",
    "Progress Window",
    "Label Node",
    "Label",
    "Illegal Constraint",
    "Help Menu",
    "VORIX",
    "Firings",
    "File Menu",
    "Explanation of Constraint",
    "Evolutionary Model",
    "CSP File Format",
    "CSP",
    "Control Bar",
    "Constraint Node",
    "Constraint Graph",
    "Compound Label",
    "Cluster",
    "Binary Constraint",
    "Atmost Constraint",
    "Atleast Constraint",
    nullptr,
};

namespace {

constexpr int INDEX_ROWS = 10;
constexpr int INDEX_WIDTH = 400;
const char* const HELP_PREFIX = "vorix:";

// A selected row shows the help of "vorix:" and its text; a deselection does nothing.
void show_topic_help(const std::string& text, bool selected) {
    if (!selected) return;
    tk::help_show(HELP_PREFIX + text);
}

} // namespace

HelpIndexWindow::HelpIndexWindow(tk::Frame* owner) {
    indexframe = new tk::Frame(owner, "VORIX:Help Index", INDEX_WIDTH + 2 * tk::panel_margin);
    indexpanel = new tk::Panel(*indexframe);
    index_list = new tk::ScrollList(*indexpanel, "", INDEX_ROWS, INDEX_WIDTH, show_topic_help);
    load_index_help();
    indexpanel->new_row();
    tk::Button* exit =
        new tk::Button(*indexpanel, exit_button_bits, FL_BLACK, [this] { exit_index(); });
    exit->widget()->tooltip("Close the help index");
    indexframe->set_icon(index_icon_bits);
    indexframe->close_on_escape(true);
    indexpanel->fit_height();
    indexpanel->fit();
    // A larger window shows more topics: the list takes the room, the exit button stays below.
    indexpanel->set_growing(index_list);
    indexframe->set_stretching(indexpanel);
    indexframe->fit();
}

void HelpIndexWindow::load_index_help() {
    for (int i = 0; topics[i] != nullptr; ++i)
        index_list->insert(0, topics[i]);
}

void HelpIndexWindow::exit_index() {
    indexframe->hide();
}

// The main window "VORIX V1.0": its panel (menus, model choice, Show/Hide and Record
// options), the shared display resources (palette, fonts, graphics context) and Quit.
// The canvas's drawing and mouse handling are in main_canvas.cpp.
#include "windows/mainwin.h"

#include <FL/Fl.H>

#include "display/display_globals.h"
#include "display/graph_window.h"
#include "engine/controlbar.h"
#include "engine/globals.h"
#include "engine/vorix.h"
#include "windows/bitmaps/iconmain.h"
#include "windows/file.h"
#include "windows/help_windows.h"
#include "windows/toolkit/toolkit.h"
#include "windows/xychart.h"

// These pointers stay null until createMainWindow fills them. The callbacks it registers capture
// nothing and read the globals when they fire.
tk::Frame* frame = nullptr;
tk::Panel* panel = nullptr;
tk::MenuButton* file = nullptr;
tk::MenuButton* help = nullptr;
tk::Choice* pitemmodel = nullptr;
tk::CheckBoxes* pitemshow = nullptr;
tk::CheckBoxes* pitemrecord = nullptr;
tk::Canvas* canvas = nullptr;
tk::ColorMap* cms = nullptr;
GC maingc = nullptr;

// Each flag holds 0 or 1 and mirrors a Show/Hide box: reset_show_pitem copies flags to boxes,
// option_selected copies boxes to flags. A difference between the two is how a click is
// recognised.
int SHOW_CONTROL_BAR = 1;
int SHOW_PROGRESS = 1;
int SHOW_GRAPH = 0;
int SHOW_CONNECTIONS = 0;

namespace {

// The palette of the main canvas, by colour index (WHITE is the background).
const std::vector<tk::Rgb> main_palette = {
    {220, 220, 220}, {255, 0, 0},    {0, 255, 0},    {0, 0, 255},
    {250, 130, 80},  {30, 230, 250}, {230, 30, 250}, {0, 0, 0},
};

// Font entries 0 to 4; a font the server lacks falls back to the frame's font ("fixed").
void load_main_fonts() {
    using tk::FontFamily;
    using tk::FontStyle;
    fonts[0] = tk::font_or_fallback(FontFamily::helvetica, FontStyle::bold, 12);
    fonts[1] = tk::font_or_fallback(FontFamily::roman, FontStyle::bold_italic, 34);
    fonts[2] = tk::font_or_fallback(FontFamily::roman, FontStyle::bold, 14);
    fonts[3] = tk::font_or_fallback(FontFamily::roman, FontStyle::bold, 12);
    fonts[4] = tk::font_or_fallback(FontFamily::helvetica, FontStyle::bold, 14);
}

// Shows a hidden window, hides a shown one: the window's state decides, not the box.
void flip_shown(tk::Frame* window) {
    // With a null window nothing is flipped, though option_selected has already stored the new
    // flag.
    if (!window) return;
    if (window->visible())
        window->hide();
    else
        window->show();
}

// One chooser frame serves both opening a problem and naming the report file; the title is what
// differs between the two calls.
void show_file_chooser(const char* title) {
    clear_file_panel();
    fileframe->set_title(title);
    fileframe->show();
}

void close_problem() {
    if (!Network->loaded) return;
    frame->set_title("VORIX V1.0");
    inactivate_buttons();
    // The problem and its energy values go before the three repaints, so that these draw the
    // emptied state.
    Network->clear_csp();
    EnergyValues->reset();
    repaint_canvas();
    repaint_xycanvas();
    repaint_graphcanvas();
}

} // namespace

void createMainWindow() {
    frame = new tk::Frame(nullptr, "VORIX V1.0", 850, 750);
    frame->show_footer(true);
    panel = new tk::Panel(*frame);

    cms = new tk::ColorMap(main_palette);
    if (tk::screen_depth() < 2) disable_colors();

    // menu_notify_proc compares these texts exactly, dots included; an entry reworded only here
    // would do nothing when chosen.
    file = new tk::MenuButton(*panel, "File", {"Open...", "Close", "Quit"},
                              [](const std::string& entry) { menu_notify_proc(entry.c_str()); });
    file->set_help("vorix:File Menu");
    help = new tk::MenuButton(*panel, "Help", {"Help Index...", "User's Manual...", "About..."},
                              [](const std::string& entry) { menu_notify_proc(entry.c_str()); });
    help->set_help("vorix:Help Menu");
    pitemmodel =
        new tk::Choice(*panel, "Model", {"Stable", "Sideways", "Evolutionary"}, model_selected);
    pitemmodel->set_help("vorix:Models");
    panel->new_row();
    // The position of a box is its identity: "Constraint Graph" is box 2, so it goes with
    // SHOW_GRAPH and case 2 in option_selected. Reordering the list means reordering
    // reset_show_pitem, the flags array and the switch too.
    pitemshow = new tk::CheckBoxes(
        *panel, "Show/Hide",
        {"Control Bar", "Progress Window", "Constraint Graph", "Connections", "Names"},
        [](int, bool) { option_selected(); });
    pitemshow->set_help("vorix:Show Options");
    pitemrecord = new tk::CheckBoxes(*panel, "Record", {""}, [](int, bool) { record_selected(); });
    pitemrecord->set_help("vorix:Record");
    panel->fit_height();

    canvas = new tk::Canvas(*frame);
    canvas->set_background(cms->color(WHITE));
    canvas->on_repaint([](Display* display, Window window, int, int) {
        repaint_proc(canvas, window, display, window);
    });
    canvas->on_event(event_proc);

    load_main_fonts();
    Display* display = tk::open_display();
    // The root window stands in as the drawable, so the context does not depend on the canvas
    // having an X window yet. It suits drawables of the same screen and depth; the zero mask
    // leaves every setting at its X default.
    maingc = XCreateGC(display, RootWindow(display, DefaultScreen(display)), 0, nullptr);
    // Eight is the number of entries in main_palette; a colour added there needs this bound raised
    // as well.
    for (int i = 0; i < 8; ++i)
        colors[i] = cms->pixel(i);

    frame->set_icon(iconmain_bits);
    frame->on_close(quit);
    reset_show_pitem();
    frame->set_size(850, 750);
}

void reset_show_pitem() {
    pitemshow->set_value(0, SHOW_CONTROL_BAR != 0);
    pitemshow->set_value(1, SHOW_PROGRESS != 0);
    pitemshow->set_value(2, SHOW_GRAPH != 0);
    pitemshow->set_value(3, SHOW_CONNECTIONS != 0);
    pitemshow->set_value(4, SHOW_NAMES != 0);
}

void menu_notify_proc(const char* entry) {
    // As a std::string the entry is compared by its text; == on the bare pointers would compare
    // addresses.
    const std::string chosen = entry;
    if (chosen == "Open...")
        show_file_chooser("VORIX:Open File");
    else if (chosen == "Close")
        close_problem();
    else if (chosen == "Quit")
        quit();
    else if (chosen == "Help Index...")
        indexframe->show();
    else if (chosen == "User's Manual...")
        manualframe->show();
    else if (chosen == "About...")
        aboutframe->show();
}

void model_selected(int value) {
    // The number is cast straight to Model, so the order of the choice's entries and the values of
    // the enumerators have to agree.
    Network->model = static_cast<Model>(value);
}

// The callback drops which box changed, so all five are compared with their flags and only a
// differing one is acted on. Ticking "Constraint Graph" gives on = 1 against SHOW_GRAPH = 0: the
// flag becomes 1 and graphframe is flipped, while the other boxes match and are passed over.
void option_selected() {
    int* flags[5] = {&SHOW_CONTROL_BAR, &SHOW_PROGRESS, &SHOW_GRAPH, &SHOW_CONNECTIONS,
                     &SHOW_NAMES};
    for (int box = 0; box < 5; ++box) {
        const int on = pitemshow->value(box) ? 1 : 0;
        // Needed because flip_shown toggles: without it, ticking "Names" would also flip the three
        // companion windows.
        if (on == *flags[box]) continue;
        *flags[box] = on;
        switch (box) {
        case 0:
            flip_shown(controlbarframe);
            break;
        case 1:
            flip_shown(xychartframe);
            break;
        case 2:
            flip_shown(graphframe);
            break;
        case 3:
            if (on)
                Network->set_show_connections();
            else
                Network->unset_show_connections();
            repaint_canvas();
            break;
        default:
            repaint_canvas();
            break;
        }
    }
}

void record_selected() {
    const int on = pitemrecord->value(0) ? 1 : 0;
    // An unchanged box must neither bring up the chooser again nor close the report file.
    if (on == RECORD_SESSION) return;
    RECORD_SESSION = on;
    // The network keeps its own copy of the flag, so both are set together.
    Network->record_session = on;
    if (on)
        show_file_chooser("VORIX:Set Report Filename");
    else
        Network->close_report_file();
    repaint_canvas();
}

void show_error_notice(const char* first_line, const char* second_line) {
    tk::Notice notice;
    notice.lines.push_back(first_line);
    if (second_line && *second_line) notice.lines.push_back(second_line);
    // The notice belongs to the chooser while that is on screen, otherwise to the main window; the
    // null test covers a chooser not yet created.
    notice.owner = fileframe && fileframe->visible() ? fileframe : frame;
    tk::notice_prompt(notice);
}

// "Yes" releases what start-up made and hides every window, which ends the event loop;
// main then returns 0.
void quit() {
    tk::Notice question;
    question.lines = {"Do you really want to quit?"};
    question.first_button = "Yes";
    question.second_button = "No";
    question.owner = frame;
    // 1 stands for the first button, "Yes"; after any other answer nothing has been released and
    // the program goes on.
    if (tk::notice_prompt(question) != 1) return;

    // The timer stops while Network still exists, so no later tick can meet the deleted object.
    tk::timer_stop(controlbarframe);
    Network->close_report_file();
    delete Network;
    Network = nullptr;
    // The array is freed here, ahead of its owner, so the destructor of EnergyValues must not free
    // it too.
    delete[] EnergyValues->values;
    delete EnergyValues;
    EnergyValues = nullptr;
    // quit is called from this frame's own menu and close handler, so a plain delete could destroy
    // a widget whose callback is still running.
    tk::destroy_safe(frame);
    frame = nullptr;
    // Hiding a window takes it off FLTK's list of shown ones, so each pass finds the next until
    // none is left.
    while (Fl_Window* shown = Fl::first_window())
        shown->hide();
}

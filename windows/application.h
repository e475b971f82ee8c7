// The vorix application: the network it runs, its windows and everything they share. main
// makes one and runs the event loop on its main window; tests make and destroy as many as they
// like, one after the other (one at a time: the display's hooks serve the latest). Handlers reach
// the application through the callbacks the toolkit calls (lambdas that hold it), never through
// globals.
//
// The methods are defined beside the window they serve: startup.cpp (building and releasing),
// mainwin.cpp and main_canvas.cpp, file.cpp, xychart.cpp, help windows (explain.cpp, index.cpp,
// manual.cpp, about.cpp), control_bar.cpp and graph_window.cpp.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "display/view_style.h"
#include "display/viewport.h"
#include "support/file_paths.h"
#include "support/variable_map.h"
#include "windows/canvas_zoom.h"
#include "windows/energy_ring.h"

class VORIX;
struct OpenedFlatZinc;

namespace tk {
class Button;
class Canvas;
class CheckBoxes;
class Choice;
class ColorMap;
class Frame;
class Message;
class MenuButton;
class Panel;
class ScrollList;
class ScrolledCanvas;
class Slider;
class TextField;
class TextWindow;
struct CanvasEvent;
} // namespace tk

class VorixApp {
  public:
    // Builds every window and shows the main window's companions (control bar, progress
    // window); the caller shows `frame` (tk::run_main_loop does).
    VorixApp();
    ~VorixApp();
    VorixApp(const VorixApp&) = delete;
    VorixApp& operator=(const VorixApp&) = delete;

    // Network and run state
    VORIX* network = nullptr;         // the problem being solved; null once Quit released it
    EnergyRing energy;                // energy samples of the current run, for the chart
    int MaxValue = 45;                // energy at the top of the chart's scale
    bool chart_rescaled = false;      // the scale grew since the chart was last drawn whole
    long timer_period_us = 100000;    // P: first expiry and repeat interval, microseconds
    int PAUSED = 1;                   // 1 while the timer is not meant to run the network
    int SolFound = 0;                 // 1 when the last cycle found a solution
    bool memory_notice_given = false; // "Allocated memory exceeded" told for this run

    // Options mirroring the Show/Hide boxes (the Names box is the view style's)
    int SHOW_CONTROL_BAR = 1;
    int SHOW_PROGRESS = 1;
    int SHOW_GRAPH = 0;
    ViewStyle view_style; // how the network view is drawn (display/view_style.h)
    int SHOW_CONNECTIONS = 0;

    // Main window "VORIX V1.0" (mainwin.cpp, main_canvas.cpp)
    tk::Frame* frame = nullptr;            // the main window; owner of most other windows
    tk::Panel* panel = nullptr;            // its control panel
    tk::MenuButton* file = nullptr;        // the File menu
    tk::MenuButton* help = nullptr;        // the Help menu
    tk::Choice* pitemmodel = nullptr;      // "Model": Stable, Sideways, Evolutionary
    tk::CheckBoxes* pitemshow = nullptr;   // "Show/Hide": boxes 0 to 4
    tk::CheckBoxes* pitemrecord = nullptr; // "Record": one box
    tk::Canvas* canvas = nullptr;          // the network view
    tk::ColorMap* cms = nullptr;           // the canvas's colours
    GC maingc = nullptr;                   // graphics context of all drawing in canvas

    void createMainWindow();
    void reset_show_pitem();
    void tie_show_boxes(); // a window closed by the window manager unticks its Show/Hide box
    void menu_notify_proc(const char* entry);
    void model_selected(int value);
    void option_selected();
    void record_selected();
    void quit(); // asks; "Yes" releases everything and hides every window
    // Notices of the main window: "could not open %s" with an optional second line of detail.
    void show_error_notice(const char* first_line, const char* second_line = nullptr);

    void repaint_proc(tk::Canvas* c, Window paint_window, Display* display, Window xwin);
    void update_proc(tk::Canvas* c, Window paint_window, Display* display, Window xwin);
    void repaint_canvas(); // full repaint now
    void update_canvas();  // incremental redraw after a cycle
    void display_title(Window paint_window, Display* display, Window xwin);
    void event_proc(const tk::CanvasEvent& event); // mouse presses, releases and resizes

    // Zoom and scroll of the network view and the constraint graph (view_menu.cpp,
    // canvas_zoom.cpp, graph_window.cpp). Each canvas lies in a holder with scroll
    // bars; its viewport says which part of the virtual canvas it shows.
    tk::MenuButton* view = nullptr;              // the View menu
    tk::ScrolledCanvas* canvas_holder = nullptr; // holds `canvas` and its scroll bars
    tk::ScrolledCanvas* graph_holder = nullptr;  // holds `graphcanvas` and its bars
    Viewport main_view{16};                      // zoom and scroll of the network view
    Viewport graph_view{16};                     // zoom and scroll of the constraint graph
    std::string report_footer_text;              // the right footer's report file part

    void add_view_menu();                     // after the Model choice
    void view_selected(const char* entry);    // "Zoom In", "Zoom Out", "Fit to Window"
    void zoom_main_view(int steps);           // Ctrl+plus and Ctrl+minus: about the middle
    PictureMap network_picture_map() const;   // keeps a node in place through a zoom
    void main_view_changed();                 // bars, footer and a full repaint
    void scroll_main_view(int left, int top); // the scroll bars moved
    void show_right_footer();                 // report file name, then the zoom factor
    // The current virtual size of the network view and the part the window shows.
    CanvasView main_canvas_view();
    // The one drawing of the network view (or the title screen): the whole picture for the
    // given view of the virtual canvas, into any drawable (the canvas window, or a pixmap of
    // the virtual size with CanvasView::whole), with maingc. Draws over what is there: a
    // window is cleared first by XClearWindow, a pixmap filled with the background colour.
    void draw_main_canvas(Display* display, unsigned long drawable, const CanvasView& view);
    CanvasView graph_canvas_view();                      // the same for the constraint graph
    void graph_event_proc(const tk::CanvasEvent& event); // wheel and resize
    void scroll_graph_view(int left, int top);

    // File chooser (file.cpp): open mode (title "VORIX:Open File") reads a CSP file into the
    // network; any other title names the report file.
    tk::Frame* fileframe = nullptr;
    tk::Panel* filepanel = nullptr;
    tk::TextField* pitemdir = nullptr;         // "Directory:"
    tk::TextField* pitemfile = nullptr;        // "Filename:"
    tk::ScrollList* list_panel_item = nullptr; // "files:"
    tk::Button* chooser_ok = nullptr;          // "Open" or "Set Report File"
    ChooserPaths chooser_paths;                // the directory listed, names typed against it

    void createFileWindow();
    void clear_file_panel();
    int setcwd(const char* path); // lists the directory; returns the number of entries
    void ok_notify_proc();
    void cancel_notify_proc();
    void set_chooser_mode(const char* title); // the title and the OK button's label
    // The folder each purpose of the chooser (problems, reports, pictures and solutions) last
    // listed; a purpose not used yet starts where the chooser is.
    std::map<std::string, std::string> chooser_folders;

    // Progress window "VORIX:Progress Window" (xychart.cpp): four read-outs and the chart
    tk::Frame* xychartframe = nullptr;
    tk::Panel* xychartpanel = nullptr;
    tk::TextField* pitemcycle = nullptr;
    tk::TextField* pitemenergy = nullptr;
    tk::TextField* pitemweights = nullptr;
    tk::TextField* pitemconstraints = nullptr;
    tk::Canvas* xychartcanvas = nullptr;
    tk::ColorMap* xycms = nullptr;
    Palette xycolors;
    GC xygc = nullptr;

    void createXYChartWindow();
    void clear_xy_panel();
    void print_progress(); // the read-outs of the last cycle
    void ChartXY(Display* display, Window xwin, GC gc, const char* xlabel, const char* ylabel);
    void repaint_xycanvas();
    void update_xycanvas();
    // The chart's data: a new run starts at the scale 45; each sample may widen the scale.
    void reset_chart_scale();
    void append_energy(int energy);

    // Constraint graph window "VORIX:Constraint Graph" (graph_window.cpp)
    tk::Frame* graphframe = nullptr;
    tk::Canvas* graphcanvas = nullptr;
    tk::ColorMap* graphcms = nullptr;
    GC graphgc = nullptr;

    void createGraphWindow();
    void graph_repaint_proc(Display* display, Window xwin);
    void repaint_graphcanvas();

    // Control bar "VORIX:Control Bar" (control_bar.cpp); its frame is also the client
    // of the interval timer.
    tk::Frame* controlbarframe = nullptr;
    tk::Panel* controlbarpanel = nullptr;
    tk::ColorMap* control_cms = nullptr;
    tk::Button* ControlButton[4] = {};  // Run, Step, Pause, Restart
    tk::Slider* speed_slider = nullptr; // "Speed"

    void createControlBarWindow();
    void run_network();
    void step_network();
    void pause_network();
    void restart_network();
    void adjust_speed(int value);
    int iteration(); // the timer's tick: one cycle and its redraws
    void activate_buttons();
    void inactivate_buttons();

    // Explanation window "Explanation of Constraint" (explain.cpp)
    tk::Frame* explframe = nullptr;
    tk::Panel* explpanel = nullptr;
    tk::Message* expl_message = nullptr;
    tk::Button* ok_button = nullptr;

    void createExplWindow();
    void show_expl_message(const char* text);
    void okcallback();

    // Help index "VORIX:Help Index" (index.cpp)
    tk::Frame* indexframe = nullptr;
    tk::Panel* indexpanel = nullptr;
    tk::ScrollList* index_list = nullptr;

    void createIndexWindow();
    void load_index_help();
    void exit_index();

    // User's manual "VORIX: User's Manual" (manual.cpp), showing "manual.doc"
    tk::Frame* manualframe = nullptr;
    tk::TextWindow* helpsw = nullptr;
    tk::Panel* manualpanel = nullptr;

    void createManualWindow();
    void set_font();
    void manual_next_page();
    void manual_prev_page();
    void exit_manual();

    // About window "VORIX:About" (about.cpp)
    tk::Frame* aboutframe = nullptr;
    tk::Panel* aboutpanel = nullptr;

    void createAboutWindow();
    void exit_about();

    // Saving (save_file.cpp, save_picture.cpp, save_solution.cpp). File > Save Picture... asks
    // for the view in "VORIX:Save Picture"; then it and File > Save Solution... name their file
    // in the chooser, which proposes a name. An existing file is replaced only when the user
    // says so, and every file is written beside its target and renamed into place.
    tk::Frame* pictureframe = nullptr;
    tk::Panel* picturepanel = nullptr;
    tk::Choice* pitemview = nullptr; // "View": Network, Chart, Graph

    void createPictureWindow();
    void save_picture();        // File > Save Picture...: shows "VORIX:Save Picture"
    void choose_picture_file(); // its "Save..." button: the chooser with a proposed name
    void save_solution();       // File > Save Solution...: the chooser with a proposed name
    bool chooser_saves() const; // the chooser is naming a picture or a solution file
    void save_chosen_file(const char* path); // the chooser's OK while it names one
    std::string picture_file_name() const;   // "<problem>-<view>-cycle<N>.png"
    std::string solution_file_name() const;  // "<problem>-cycle<N>.sol"
    bool write_picture(const char* path);    // false after a notice that says why
    bool write_solution(const char* path);   // false after a notice that says why

    // A FlatZinc model opened (open_flatzinc.cpp): null while a CSP file is loaded.
    std::shared_ptr<OpenedFlatZinc> flatzinc;
    // Where each solution found on a FlatZinc model is printed as MiniZinc reads it (the
    // command line's --solution-to-stdout); null: not printed.
    std::ostream* solution_out = nullptr;
    unsigned long solutions_printed = 0;
    // The file named on the command line, opened as File > Open opens it; a MiniZinc model
    // may come with its data file.
    void open_from_command_line(const char* path, const char* data = nullptr);
    // While set (vorix --solution-to-stdout opening its command-line model), a model that
    // cannot be opened is told on this stream instead of in a notice, and model_refused is
    // set: MiniZinc, at the other end, learns it at once.
    std::ostream* refusal_out = nullptr;
    bool model_refused = false;
    // ... unless presolve answered for the network (no solution, or every variable fixed):
    // then the answer goes to solution_out and model_settled is set.
    bool model_settled = false;
    void print_found_solution(); // to solution_out, when a FlatZinc model is solved
    // The names and values of the FlatZinc model's variables by problem variable, or null.
    const VariableMap* flatzinc_names() const;
    void show_save_chooser(const char* title, const std::string& proposed_name);
    bool replace_allowed(const char* path); // asks "File %s exists. Replace it?" when it does
    using FileWriter = std::function<bool(std::ostream& out, std::string& error)>;
    bool write_through_temporary(const char* path, const FileWriter& write);

    // Keys of the main window and the control bar (keyboard.cpp): the menus' shortcuts and
    // the run keys; true when the key was used.
    void install_keys();
    bool key_pressed(int key, int state);

    // Record option: whether each initiate and cycle appends a record to the report file.
    bool recording() const;
    void set_recording(bool on);

  private:
    void set_hooks(); // lets the engine reach these windows
    void release();   // stops the timer, closes the report, frees the network and windows

    // Main window helpers
    void show_file_chooser(const char* title);
    void close_problem();
    void forget_problem(); // the windows stop showing a problem that is gone

    // File chooser helpers
    void could_not_open(const char* path, const char* reason = nullptr);
    void open_csp_file(const char* path, const char* name);
    bool load_problem_file(const char* path, std::string& error); // a CSP file or a .fzn model
    // A .mzn model (or .dzn data) flattened by minizinc, then opened (open_minizinc.cpp).
    bool open_minizinc(const char* path, std::string& error);
    std::string command_line_data;          // the data file named with a model on the command line
    void open_named_file(const char* path); // the command line's file, as the chooser opens it
    bool refused_to_caller(const std::string& what, const char* reason); // see refusal_out
    std::string settled; // settled_answer() of the model that failed to open last
    void switch_record_off();
    void open_report(const char* path);
    void list_notify_proc(const char* text, bool selected);

    // Progress window helpers
    void xy_repaint_proc(Display* display, Window xwin);
    void xy_update_proc(Display* display, Window xwin);

    // Control bar helpers
    void start_timer();
    void stop_timer();
    bool loaded() const;
    void show_solved_notice();
    void pause_if_memory_exceeded();
    void run_one_cycle();
    void start_new_run(); // the network initiated: one sample at the scale 45
};

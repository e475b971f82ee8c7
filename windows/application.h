// The vorix application: the network it runs and the wiring between its windows. main makes
// one and runs the event loop on its main window; tests make and destroy as many as they like,
// one after the other (one at a time: the display's hooks serve the latest). Handlers reach
// the application through the callbacks the toolkit calls (lambdas that hold it), never through
// globals.
//
// Every window but the main one is an object of its own, owning its widgets and state and
// reaching the network and the application only through what it is handed: the file chooser
// (file_chooser.h), the progress window with its energy chart (progress_window.h,
// energy_chart.h), the constraint graph (graph_window.h), the control bar (control_bar.h),
// the Save Picture window with the picture it writes (save_picture.h), the explanation window
// (explain.h) and the help windows (help_index.h, manual_window.h, about_window.h). The main
// window is the application's own; its methods are defined beside what they serve:
// startup.cpp (building and releasing), main_window.cpp and main_canvas.cpp, view_menu.cpp,
// the saving files (save_file.cpp, save_solution.cpp), open_flatzinc.cpp, open_minizinc.cpp,
// keyboard.cpp, and file_chooser.cpp for what a chosen file is used for.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "display/view_style.h"
#include "display/viewport.h"
#include "search/network_start.h"
#include "support/variable_map.h"
#include "windows/canvas_zoom.h"
#include "windows/control_bar.h"
#include "windows/about_window.h"
#include "windows/assignment_window.h"
#include "windows/explain.h"
#include "windows/file_chooser.h"
#include "windows/graph_window.h"
#include "windows/help_index.h"
#include "windows/manual_window.h"
#include "windows/progress_window.h"
#include "windows/recent_files.h"
#include "windows/save_picture.h"

class VORIX;
class LabelNames;
class MiniZincFlattening;
struct OpenedFlatZinc;

namespace tk {
class Canvas;
class CheckBoxes;
class Choice;
class ColorMap;
class Frame;
class MenuButton;
class Panel;
class ScrolledCanvas;
struct CanvasEvent;
} // namespace tk

class VorixApp final : public ControlBar::Host,
                       public FileChooser::Host,
                       public SavePictureDialog::Host {
  public:
    // Builds every window and shows the main window's companions (control bar, progress
    // window); the caller shows `frame` (tk::run_main_loop does).
    VorixApp();
    ~VorixApp();
    VorixApp(const VorixApp&) = delete;
    VorixApp& operator=(const VorixApp&) = delete;

    // The network
    VORIX* network = nullptr; // the problem being solved; null once Quit released it

    // Options mirroring the Show/Hide boxes (the Names box is the view style's)
    int SHOW_CONTROL_BAR = 1;
    int SHOW_PROGRESS = 1;
    int SHOW_GRAPH = 0;
    ViewStyle view_style; // how the network view is drawn (display/view_style.h)
    int SHOW_CONNECTIONS = 0;

    // Main window "VORIX V1.0" (main_window.cpp, main_canvas.cpp)
    tk::Frame* frame = nullptr;            // the main window; owner of most other windows
    tk::Panel* panel = nullptr;            // its control panel
    tk::MenuButton* file = nullptr;        // the File menu
    tk::MenuButton* help = nullptr;        // the Help menu
    tk::Choice* pitemmodel = nullptr;      // "Model": Stable, Sideways, Evolutionary
    tk::Choice* pitemstart = nullptr;      // "Start": Random, Greedy
    tk::CheckBoxes* pitemprune = nullptr;  // "Prune": one box
    tk::CheckBoxes* pitemshow = nullptr;   // "Show/Hide": boxes 0 to 4
    tk::CheckBoxes* pitemrecord = nullptr; // "Record": one box
    tk::Canvas* canvas = nullptr;          // the network view
    tk::ColorMap* cms = nullptr;           // the canvas's colours
    GC maingc = nullptr;                   // graphics context of all drawing in canvas

    void createMainWindow();
    void reset_show_pitem();
    void tie_show_boxes(); // a window closed by the window manager unticks its Show/Hide box
    void menu_notify_proc(const char* entry);
    // File > Open Recent: the problems opened last (kept in a file only when main says where).
    RecentFiles recent_files;
    void remember_opened(const std::string& path);
    void show_recent_files(); // the submenu made anew from recent_files
    void model_selected(int value);

    // How a run starts (start_choice.cpp): the network's random labels or the greedy start,
    // and whether the labels no solution can use are pruned first (and drawn greyed). Both
    // take effect at the next start, Restart or a problem opened; pruning greys the view at
    // once. A problem opens with Prune as its kind has it: on for a compiled model, off for a
    // CSP file, whose runs stay as they always were.
    StartPlan start_plan;
    void add_start_choice(); // at the end of the panel, after Record
    void start_selected(int value);
    void prune_selected();
    void option_selected();
    void record_selected();
    void quit(); // asks; "Yes" releases everything and hides every window
    // Notices of the main window: "could not open %s" with an optional second line of detail.
    void show_error_notice(const char* first_line, const char* second_line = nullptr) override;

    void repaint_proc(tk::Canvas* c, Window paint_window, Display* display, Window xwin);
    void update_proc(tk::Canvas* c, Window paint_window, Display* display, Window xwin);
    void repaint_canvas();         // full repaint now
    void update_canvas() override; // incremental redraw after a cycle
    void display_title(Window paint_window, Display* display, Window xwin);
    void event_proc(const tk::CanvasEvent& event); // mouse presses, releases and resizes
    std::string help_key_at(int x, int y);         // F1 over a node: its kind's help
    // The left footer's status ("Solved in 12 cycles"); an inspection line stands in for it
    // while ADJUST is held.
    std::string status_line;
    void show_status(const std::string& text);
    void show_solved(unsigned long cycles) override;

    // Zoom and scroll of the network view (view_menu.cpp, canvas_zoom.cpp). The canvas lies in
    // a holder with scroll bars; its viewport says which part of the virtual canvas it shows.
    tk::MenuButton* view = nullptr;              // the View menu
    tk::ScrolledCanvas* canvas_holder = nullptr; // holds `canvas` and its scroll bars
    Viewport main_view{16};                      // zoom and scroll of the network view
    std::string report_footer_text;              // the right footer's report file part

    void add_view_menu();                     // after the Model choice
    void view_selected(const char* entry);    // "Zoom In", "Zoom Out", "Fit to Window"
    void show_chart_numbers(bool on);         // "Chart Numbers": the chart drawn again
    void zoom_main_view(int steps);           // Ctrl+plus and Ctrl+minus: about the middle
    PictureMap network_picture_map() const;   // keeps a node in place through a zoom
    void main_view_changed();                 // bars, footer and a full repaint
    void scroll_main_view(int left, int top); // the scroll bars moved
    void show_right_footer();                 // report file name, then the zoom factor
    // The current virtual size of the network view and the part the window shows.
    CanvasView main_canvas_view() override;
    // The one drawing of the network view (or the title screen): the whole picture for the
    // given view of the virtual canvas, into any drawable (the canvas window, or a pixmap of
    // the virtual size with CanvasView::whole), with maingc. Draws over what is there: a
    // window is cleared first by XClearWindow, a pixmap filled with the background colour.
    void draw_main_canvas(Display* display, unsigned long drawable,
                          const CanvasView& view) override;

    // File chooser (file_chooser.h): open mode (title "VORIX:Open File") reads a CSP file into
    // the network; any other title names the report file.
    std::unique_ptr<FileChooser> chooser;
    // What the chooser's OK and Cancel lead to (file_chooser.cpp, save_file.cpp).
    void open_csp_file(const char* path, const char* name) override;
    void save_chosen_file(const char* path) override; // the chooser's OK while it names one
    void open_report(const char* path) override;
    void switch_record_off() override;
    void could_not_open(const char* path, const char* reason = nullptr) override;

    // Progress window "VORIX:Progress Window": four read-outs and the energy chart
    // (progress_window.h, energy_chart.h)
    std::unique_ptr<ProgressWindow> progress_window;

    // Constraint graph window "VORIX:Constraint Graph" (graph_window.h)
    std::unique_ptr<GraphWindow> graph_window;

    // Control bar "VORIX:Control Bar": Run, Step, Pause, Restart, Speed (control_bar.h)
    std::unique_ptr<ControlBar> control_bar;
    // What the control bar asks of the application (main_window.cpp, main_canvas.cpp,
    // open_flatzinc.cpp).
    void start_new_run() override; // the network initiated: one sample at the scale 45
    tk::Canvas* notice_owner() override;

    // Explanation window "Explanation of Constraint" (explain.h)
    std::unique_ptr<ExplanationWindow> explanation_window;

    // View > Assignment...: "VORIX:Assignment", the current assignment and the violated nodes
    // (assignment_window.h, find_in_view.cpp); made when first shown.
    std::unique_ptr<AssignmentWindow> assignment_window;
    void show_assignment();
    void find_constraint_in_view(unsigned position); // scrolled to, its lines shown

    // The help windows: "VORIX:Help Index", "VORIX: User's Manual" and "VORIX:About"
    std::unique_ptr<HelpIndexWindow> help_index;
    std::unique_ptr<ManualWindow> manual_window;
    std::unique_ptr<AboutWindow> about_window;

    // Saving (save_file.cpp, save_picture.cpp, save_solution.cpp). File > Save Picture...
    // asks for the view in "VORIX:Save Picture"; then it and File > Save Solution... name their
    // file in the chooser, which proposes a name. An existing file is replaced only when the user
    // says so, and every file is written beside its target and renamed into place. The window
    // "VORIX:Save Picture" and the picture it writes are an object of their own (save_picture.h).
    std::unique_ptr<SavePictureDialog> save_picture_dialog;

    void save_solution(); // File > Save Solution...: the chooser with a proposed name
    std::string solution_file_name() const; // "<problem>-cycle<N>.sol"
    bool write_solution(const char* path);  // false after a notice that says why
    void save_energy();                     // File > Save Energy...: the run's energy chart as CSV
    bool write_energy(const char* path);

    // A FlatZinc model opened (open_flatzinc.cpp): null while a CSP file is loaded.
    std::shared_ptr<OpenedFlatZinc> flatzinc;
    // Where each solution found on a FlatZinc model is printed as MiniZinc reads it (the
    // command line's --solution-to-stdout); null: not printed.
    std::ostream* solution_out = nullptr;
    unsigned long solutions_printed = 0;
    // The file named on the command line, opened as File > Open opens it; a MiniZinc model
    // may come with its data file.
    void open_from_command_line(const char* path, const char* data = nullptr);
    // Asks for the data file of a MiniZinc model that needs one (a chooser; tests answer it).
    std::function<std::string(const std::string& model)> ask_data_file;
    // What the window's title calls the command line's file (the model a temporary file
    // was flattened from); empty: its own name.
    std::string command_line_name;
    // While set (vorix --solution-to-stdout opening its command-line model), a model that
    // cannot be opened is told on this stream instead of in a notice, and model_refused is
    // set: MiniZinc, at the other end, learns it at once.
    std::ostream* refusal_out = nullptr;
    bool model_refused = false;
    // ... unless presolve answered for the network (no solution, or every variable fixed):
    // then the answer goes to solution_out and model_settled is set.
    bool model_settled = false;
    void print_found_solution() override; // to solution_out, when a FlatZinc model is solved
    // The names and values of the FlatZinc model's variables by problem variable, or null.
    const VariableMap* flatzinc_names() const;
    const LabelNames* model_names() const; // the same for explanations, or null
    void show_save_chooser(const char* title, const std::string& proposed_name) override;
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
    void set_hooks();     // lets the engine reach these windows
    void place_windows(); // the main window and, beside it, the control bar and progress window
    void release();       // stops the timer, closes the report, frees the network and windows

    // The loaded problem as the searches see it: made when a start or pruning first needs it
    // (a CSP file is read again then), null while neither is asked for.
    std::shared_ptr<SearchedProblem> searched;
    void problem_opened();   // the plan for a problem just loaded, before its first start
    bool use_start_plan();   // hands the plan to the network; true when pruning proved no solution
    void tell_no_solution(); // a notice, or MiniZinc's answer when it opened the model

    // Main window helpers
    void close_problem();
    void forget_problem(); // the windows stop showing a problem that is gone

    // Opening a problem (open_flatzinc.cpp)
    bool load_problem_file(const char* path, std::string& error); // a CSP file or a .fzn model
    // A .fzn model compiled and loaded; one that presolve answers leaves its answer in settled.
    bool open_flatzinc_model(const char* path, std::string& error);
    // A .mzn model (or .dzn data) flattened by minizinc, then opened (open_minizinc.cpp).
    bool open_minizinc(const char* path, std::string& error);
    bool flatten_minizinc(const std::string& model, const std::string& data, std::string& fzn,
                          MiniZincFlattening& flattening, std::string& error);
    std::string command_line_data;          // the data file named with a model on the command line
    void open_named_file(const char* path); // the command line's file, as the chooser opens it
    bool refused_to_caller(const std::string& what, const char* reason); // see refusal_out
    std::string settled; // settled_answer() of the model that failed to open last
};
